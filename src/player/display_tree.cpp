/*
 * Tests holder-chain membership by walking up from object until top is met or the chain ends.
 */
#include "display_tree.hpp"

namespace player {

bool isWithin(const DisplayObject& object, const DisplayObject& top) {
    for (const DisplayObject* at = &object; at != nullptr; at = at->holder()) {
        if (at == &top) {
            return true;
        }
    }
    return false;
}

}  // namespace player
