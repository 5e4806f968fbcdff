#include "event_dispatcher.hpp"

#include <algorithm>

#include "errors.hpp"

namespace player {

void EventDispatcher::addEventListener(const std::string& type, Listener listener) {
    auto& registrations = listeners_[type];
    const bool alreadyThere =
        std::any_of(registrations.begin(), registrations.end(),
                    [&](const auto& registration) { return registration->listener == listener; });
    if (alreadyThere) {
        return;
    }
    registrations.push_back(std::make_shared<Registration>(Registration{std::move(listener), false}));
}

void EventDispatcher::removeEventListener(const std::string& type, const Listener& listener) {
    auto found = listeners_.find(type);
    if (found == listeners_.end()) {
        return;
    }
    auto& registrations = found->second;
    auto it = std::find_if(registrations.begin(), registrations.end(),
                           [&](const auto& registration) { return registration->listener == listener; });
    if (it == registrations.end()) {
        return;
    }
    (*it)->removed = true;
    registrations.erase(it);
    if (registrations.empty()) {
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
        for (const auto& registration : found->second) {
            names.push_back(registration->listener.name());
        }
    }
    return names;
}

std::size_t EventDispatcher::listenerCount(const std::string& type) const {
    auto found = listeners_.find(type);
    return found == listeners_.end() ? 0 : found->second.size();
}

void EventDispatcher::dispatchEvent(Event& event) {
    if (event.target() == nullptr) {
        event.setTarget(this);
    }
    event.setCurrentTarget(this);
    auto found = listeners_.find(event.type());
    if (found == listeners_.end()) {
        return;
    }
    // The listeners the dispatch starts with; the shared registrations tell which of
    // them were removed while earlier ones ran.
    const std::vector<std::shared_ptr<Registration>> startedWith = found->second;
    for (const auto& registration : startedWith) {
        if (registration->removed) {
            continue;
        }
        event.setCurrentTarget(this);
        callListener(registration->listener, event);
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
