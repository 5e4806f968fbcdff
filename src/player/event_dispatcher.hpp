#pragma once
// Listener lists per event type. Listeners of one type run in the order they were
// added; adding one that is already there changes nothing and keeps its place. A
// dispatch goes on with the listeners it started with: one added meanwhile waits for
// the next event, and one removed meanwhile (itself included) still has this one.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "event.hpp"
#include "listener.hpp"

namespace player {

class EventDispatcher {
  public:
    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    virtual ~EventDispatcher() = default;

    void addEventListener(const std::string& type, Listener listener);
    void removeEventListener(const std::string& type, const Listener& listener);
    bool hasEventListener(const std::string& type) const;
    // Names of the listeners of one type, in calling order.
    std::vector<std::string> listenerNames(const std::string& type) const;
    std::size_t listenerCount(const std::string& type) const;

    // Calls this object's listeners of the event's type with the event. A ScriptError
    // thrown by a listener ends that listener's call only; the others still run.
    void dispatchEvent(Event& event);

  protected:
    // Makes one listener call; display objects route it through their player so that
    // failed calls are counted.
    virtual void callListener(const Listener& listener, Event& event);

  private:
    // Shared so that a dispatch in progress keeps the listeners it started with.
    std::map<std::string, std::vector<std::shared_ptr<const Listener>>, std::less<>> listeners_;
};

}  // namespace player
