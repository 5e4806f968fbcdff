#include "display_tree.hpp"

#include "display_object_container.hpp"
#include "simple_button.hpp"

namespace player {

namespace {

void collectFrom(const DisplayObjectPtr& object, std::vector<DisplayObjectPtr>& out) {
    out.push_back(object);
    collectDescendants(*object, out);
}

}  // namespace

void collectDescendants(const DisplayObject& top, std::vector<DisplayObjectPtr>& out) {
    switch (top.kind()) {
        case DisplayKind::Sprite:
        case DisplayKind::MovieClip:
        case DisplayKind::Stage:
            for (const auto& [depth, child] : static_cast<const DisplayObjectContainer&>(top).children()) {
                collectFrom(child, out);
            }
            break;
        case DisplayKind::Button: {
            const auto& button = static_cast<const SimpleButton&>(top);
            for (DisplayObject* state :
                 {&button.upState(), &button.overState(), &button.downState(), &button.hitTestState()}) {
                collectFrom(state->shared_from_this(), out);
            }
            break;
        }
        default:
            break;
    }
}

bool isWithin(const DisplayObject& object, const DisplayObject& top) {
    for (const DisplayObject* at = &object; at != nullptr; at = at->holder()) {
        if (at == &top) {
            return true;
        }
    }
    return false;
}

}  // namespace player
