#pragma once
// Every stage-instance field is null until the timeline places its instance and again
// after the timeline removes it. Game code reaches the instances only through use(),
// which raises the player's TypeError for a null reference, as the original runtime
// would, so that the player ends the script call instead of the program touching null.

#include <memory>
#include <string>

#include "player/errors.hpp"

namespace torvenil_fla {

[[noreturn]] inline void throwNullReference(const char* name) {
    throw player::TypeError(std::string("Cannot access a property or method of a null object reference (") +
                            name + ")");
}

// Throws player::TypeError when `field` is null.
template <class T>
T& use(const std::shared_ptr<T>& field, const char* name) {
    if (!field) {
        throwNullReference(name);
    }
    return *field;
}

// Throws player::TypeError when `object` is null.
template <class T>
T& use(T* object, const char* name) {
    if (object == nullptr) {
        throwNullReference(name);
    }
    return *object;
}

}  // namespace torvenil_fla
