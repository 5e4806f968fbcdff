#pragma once
// A listener is a method bound to its object. Binding the same method of the same
// object again gives an equal listener, which is what makes a second
// addEventListener of it a duplicate and lets removeEventListener find it.

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <typeindex>

#include "event.hpp"

namespace player {

class Listener {
  public:
    using Call = std::function<void(Event&)>;

    // Listeners built by bindListener are equal when object and method are; `name`
    // is the method's name, kept for traces and messages.
    Listener(const void* object, std::type_index methodType, std::array<unsigned char, 16> methodBytes,
             std::string name, Call call)
        : object_(object),
          methodType_(methodType),
          methodBytes_(methodBytes),
          name_(std::move(name)),
          call_(std::move(call)) {}

    const std::string& name() const { return name_; }
    const void* object() const { return object_; }
    void operator()(Event& event) const { call_(event); }

    friend bool operator==(const Listener& l, const Listener& r) {
        return l.object_ == r.object_ && l.methodType_ == r.methodType_ && l.methodBytes_ == r.methodBytes_;
    }

  private:
    const void* object_;
    std::type_index methodType_;
    std::array<unsigned char, 16> methodBytes_;
    std::string name_;
    Call call_;
};

namespace detail {
template <typename Method>
std::array<unsigned char, 16> methodBytes(Method method) {
    static_assert(sizeof(Method) <= 16, "member function pointer larger than expected");
    std::array<unsigned char, 16> bytes{};
    std::memcpy(bytes.data(), &method, sizeof(Method));
    return bytes;
}
}  // namespace detail

// bindListener(this, &MainTimeline::moviendo, "moviendo"): the method takes the event
// (any reference type the event converts to) or nothing at all.
template <typename Object, typename EventType>
Listener bindListener(Object* object, void (Object::*method)(EventType&), std::string name) {
    return Listener(object, std::type_index(typeid(method)), detail::methodBytes(method), std::move(name),
                    [object, method](Event& event) { (object->*method)(static_cast<EventType&>(event)); });
}

}  // namespace player
