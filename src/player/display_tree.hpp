#pragma once
// Walks over the display list in the order the frame loop visits it: an object, then
// what it holds from the lowest depth up (a button holds its four states).

#include "display_object_container.hpp"
#include "simple_button.hpp"

namespace player {

// Calls visit(object) for everything below `top` (not `top` itself), in pre-order. The
// visitor must not change the display list; collect what needs changing first.
template <typename Visit>
void visitDescendants(const DisplayObject& top, Visit&& visit) {
    switch (top.kind()) {
        case DisplayKind::Sprite:
        case DisplayKind::MovieClip:
        case DisplayKind::Stage:
            for (const auto& [depth, child] : static_cast<const DisplayObjectContainer&>(top).children()) {
                visit(*child);
                visitDescendants(*child, visit);
            }
            break;
        case DisplayKind::Button: {
            const auto& button = static_cast<const SimpleButton&>(top);
            for (DisplayObject* state :
                 {&button.upState(), &button.overState(), &button.downState(), &button.hitTestState()}) {
                visit(*state);
                visitDescendants(*state, visit);
            }
            break;
        }
        default:
            break;
    }
}

// Whether `top` is `object` or lies on its holder chain.
bool isWithin(const DisplayObject& object, const DisplayObject& top);

}  // namespace player
