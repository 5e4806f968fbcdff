#pragma once
// Walks over the display list in the order the frame loop visits it: an object, then
// what it holds from the lowest depth up (a button holds its four states).

#include <vector>

#include "display_object.hpp"

namespace player {

// Appends everything below `top` (not `top` itself) in pre-order.
void collectDescendants(const DisplayObject& top, std::vector<DisplayObjectPtr>& out);

// Whether `top` is `object` or lies on its holder chain.
bool isWithin(const DisplayObject& object, const DisplayObject& top);

}  // namespace player
