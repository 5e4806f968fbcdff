/*
 * Event values handed to listeners. Each holds a type string, a bubbles flag, and the target and
 * current target that the dispatcher fills in. MouseEvent adds stage coordinates and always passes
 * bubbles as true.
 */
#pragma once
// Event objects handed to listeners.

#include <string>

namespace player {

class EventDispatcher;

class Event {
  public:
    // The type string that dispatchEvent looks up as the key in a dispatcher's listener map.
    static constexpr const char* ENTER_FRAME = "enterFrame";

    explicit Event(std::string type, bool bubbles = false) : type_(std::move(type)), bubbles_(bubbles) {}
    virtual ~Event() = default;

    const std::string& type() const { return type_; }
    bool bubbles() const { return bubbles_; }
    EventDispatcher* target() const { return target_; }
    EventDispatcher* currentTarget() const { return currentTarget_; }

    // Set by the dispatcher while the event travels.
    void setTarget(EventDispatcher* target) { target_ = target; }
    void setCurrentTarget(EventDispatcher* current) { currentTarget_ = current; }

  private:
    std::string type_;
    bool bubbles_;
    // Stays null until the first dispatchEvent sets it; later dispatches keep that first target.
    EventDispatcher* target_ = nullptr;
    EventDispatcher* currentTarget_ = nullptr;
};

class MouseEvent : public Event {
  public:
    static constexpr const char* CLICK = "click";
    static constexpr const char* MOUSE_DOWN = "mouseDown";
    static constexpr const char* MOUSE_UP = "mouseUp";

    MouseEvent(std::string type, double stageX, double stageY)
        : Event(std::move(type), true), stageX_(stageX), stageY_(stageY) {}

    double stageX() const { return stageX_; }
    double stageY() const { return stageY_; }

  private:
    double stageX_;
    double stageY_;
};

}  // namespace player
