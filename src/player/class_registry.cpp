/*
 * Keeps one entry per qualified name. lookUp runs the declared routine once and caches the factory
 * it returns. declare can replace the routine only until that has happened.
 */
#include "class_registry.hpp"

namespace player {

void ClassRegistry::declare(std::string qualifiedName, DefinitionRoutine routine) {
    // operator[] creates an empty entry for a name not seen before.
    Entry& entry = entries_[std::move(qualifiedName)];
    if (entry.definitions > 0) {
        return;  // a defined class stays as it was defined
    }
    entry.routine = std::move(routine);
}

const ClassFactory* ClassRegistry::lookUp(const std::string& qualifiedName) {
    auto found = entries_.find(qualifiedName);
    if (found == entries_.end()) {
        return nullptr;
    }
    Entry& entry = found->second;
    if (!entry.factory) {
        if (!entry.routine) {
            return nullptr;
        }
        // The count is set before the routine runs.
        entry.definitions = 1;
        entry.factory = entry.routine();
    }
    // std::map nodes do not move, so this pointer stays valid while the registry exists.
    return &*entry.factory;
}

bool ClassRegistry::isDefined(const std::string& qualifiedName) const {
    auto found = entries_.find(qualifiedName);
    return found != entries_.end() && found->second.factory.has_value();
}

int ClassRegistry::definitionCount(const std::string& qualifiedName) const {
    auto found = entries_.find(qualifiedName);
    return found == entries_.end() ? 0 : found->second.definitions;
}

}  // namespace player
