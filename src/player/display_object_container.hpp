#pragma once
// A display object holding children ordered by depth: a higher depth draws above a
// lower one. A child with a clip depth masks the children above it up to that depth.

#include <functional>
#include <map>
#include <vector>

#include "display_object.hpp"

namespace player {

class DisplayObjectContainer : public DisplayObject {
  public:
    using DisplayObject::DisplayObject;
    // A child still held elsewhere (a clip the frame loop is playing) forgets its holder.
    ~DisplayObjectContainer() override;
    DisplayObjectContainer(const DisplayObjectContainer&) = delete;
    DisplayObjectContainer& operator=(const DisplayObjectContainer&) = delete;

    // Children from the bottom up.
    const std::map<int, DisplayObjectPtr>& children() const { return children_; }
    DisplayObject* childAtDepth(int depth) const;
    DisplayObject* childByName(const std::string& name) const;

    // Puts a child at a depth, replacing (and removing) whatever stood there. Throws
    // ArgumentError when the child is this container or holds it, which would make
    // the display list a loop.
    void placeChild(int depth, DisplayObjectPtr child);
    // Takes the child at a depth off the list; returns it, or null when there was none.
    DisplayObjectPtr removeChildAt(int depth);

    std::optional<Rectangle> boundsThrough(const Matrix& toTarget) const override;
    bool containsLocalPoint(Point local) const override;

  private:
    std::map<int, DisplayObjectPtr> children_;
};

// A container with no timeline.
class Sprite : public DisplayObjectContainer {
  public:
    explicit Sprite(Player& player, DisplayKind kind = DisplayKind::Sprite)
        : DisplayObjectContainer(player, kind) {}
};

}  // namespace player
