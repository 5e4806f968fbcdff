/*
 * Stores listeners per type as shared pointers, matched by Listener equality on add and remove.
 * dispatchEvent claims the target once, copies the pointer vector, and calls each listener through
 * the virtual callListener. Emptied types are erased from the map.
 */
#include "event_dispatcher.hpp"

#include <algorithm>

#include "errors.hpp"

namespace player {

void EventDispatcher::addEventListener(const std::string& type, Listener listener) {
    auto& registered = listeners_[type];
    // A listener equal to one already registered is dropped, so the earlier one keeps its place.
    const bool alreadyThere = std::any_of(registered.begin(), registered.end(),
                                          [&](const auto& held) { return *held == listener; });
    if (alreadyThere) {
        return;
    }
    registered.push_back(std::make_shared<const Listener>(std::move(listener)));
}

void EventDispatcher::removeEventListener(const std::string& type, const Listener& listener) {
    auto found = listeners_.find(type);
    if (found == listeners_.end()) {
        return;
    }
    auto& registered = found->second;
    auto it = std::find_if(registered.begin(), registered.end(),
                           [&](const auto& held) { return *held == listener; });
    if (it == registered.end()) {
        return;
    }
    registered.erase(it);
    // Erasing the empty entry makes hasEventListener false once the last listener goes.
    if (registered.empty()) {
        listeners_.erase(found);
    }
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    // Most objects listen for nothing; the frame loop asks every one of them each loop.
    return !listeners_.empty() && listeners_.contains(type);
}

std::vector<std::string> EventDispatcher::listenerNames(const std::string& type) const {
    std::vector<std::string> names;
    if (auto found = listeners_.find(type); found != listeners_.end()) {
        for (const auto& held : found->second) {
            names.push_back(held->name());
        }
    }
    return names;
}

std::size_t EventDispatcher::listenerCount(const std::string& type) const {
    auto found = listeners_.find(type);
    return found == listeners_.end() ? 0 : found->second.size();
}

void EventDispatcher::dispatchEvent(Event& event) {
    // Only the first dispatcher to see an event becomes its target; a redispatch keeps it.
    if (event.target() == nullptr) {
        event.setTarget(this);
    }
    event.setCurrentTarget(this);
    auto found = listeners_.find(event.type());
    if (found == listeners_.end()) {
        return;
    }
    // Copying the shared pointers keeps removed listeners alive and leaves out ones added during
    // the loop.
    const std::vector<std::shared_ptr<const Listener>> startedWith = found->second;
    for (const auto& listener : startedWith) {
        // Set again before each call, since a listener may dispatch the same event elsewhere.
        event.setCurrentTarget(this);
        callListener(*listener, event);
    }
}

void EventDispatcher::callListener(const Listener& listener, Event& event) {
    try {
        listener(event);
    } catch (const ScriptError&) {
        // A failing listener ends its own call only.
    }
}

}  // namespace player
