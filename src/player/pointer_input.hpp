#pragma once
// Touches and the mouse, turned into mouse events. The first finger put down while no
// other finger touches acts as the mouse; any other finger does nothing. MOUSE_DOWN goes
// to the topmost interactive object under the point, MOUSE_UP to whatever is under it
// when lifted, and CLICK follows only when that is the object that got the MOUSE_DOWN.
// Buttons show their down look while pressed with the pointer over them and their over
// look while a mouse hovers over them.

#include <memory>
#include <optional>
#include <set>

#include "display_object.hpp"

namespace player {

class Stage;
class LinkOpener;

class PointerInput {
  public:
    explicit PointerInput(Stage& stage) : stage_(&stage) {}

    void down(int finger, double x, double y);
    // A move of the finger that acts as the mouse; with no finger down, a mouse hover.
    void move(int finger, double x, double y);
    void up(int finger, double x, double y);

    void setLinkOpener(LinkOpener* opener) { linkOpener_ = opener; }

  private:
    Stage* stage_;
    LinkOpener* linkOpener_ = nullptr;
    std::set<int> fingersDown_;
    std::optional<int> mouseFinger_;
    std::weak_ptr<DisplayObject> pressed_;
    std::weak_ptr<DisplayObject> hovered_;
};

// The topmost interactive object under a stage point: a button whose hit area holds
// it, a text field whose box holds it, or the innermost clip or sprite holding a filled
// area there. Null where nothing interactive is hit.
DisplayObjectPtr interactiveObjectAt(const DisplayObject& root, Point stagePoint);

// The button that a press at a stage point reaches: the outermost button holding the
// object the press goes to, since a button inside another's states is part of its look.
// Null where the press reaches no button.
const DisplayObject* buttonAt(const DisplayObject& root, Point stagePoint);

}  // namespace player
