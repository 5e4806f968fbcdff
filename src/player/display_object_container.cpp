/*
 * Keeps a container's children in a map keyed by depth, which also gives their bottom-up order.
 * Each child's holder pointer is kept in step with that map: placeChild attaches, removeChildAt
 * detaches, and the destructor detaches any child still pointing here. Bounds and hit tests
 * recurse into children, composing or inverting each child's matrix on the way down.
 */
#include "display_object_container.hpp"

#include "errors.hpp"

namespace player {

DisplayObjectContainer::~DisplayObjectContainer() {
    for (const auto& [depth, child] : children_) {
        // Only children still pointing here are detached; one claimed by another holder keeps its
        // holder.
        if (child && child->holder() == this) {
            child->detach();
        }
    }
}

DisplayObject* DisplayObjectContainer::childAtDepth(int depth) const {
    auto found = children_.find(depth);
    return found == children_.end() ? nullptr : found->second.get();
}

DisplayObject* DisplayObjectContainer::childByName(const std::string& name) const {
    for (const auto& [depth, child] : children_) {
        // Scans in depth order, so with duplicate names the lowest depth wins.
        if (child->name() == name) {
            return child.get();
        }
    }
    return nullptr;
}

void DisplayObjectContainer::placeChild(int depth, DisplayObjectPtr child) {
    if (!child) {
        removeChildAt(depth);
        return;
    }
    // Finding the child on this container's holder chain means it is this container or one of its
    // ancestors.
    for (const DisplayObject* at = this; at != nullptr; at = at->holder()) {
        if (at == child.get()) {
            throw ArgumentError("An object cannot be added as a child of itself or of what it holds");
        }
    }
    // A child moves: it leaves whatever container held it before.
    if (DisplayObjectContainer* previous = child->parent()) {
        // Removes only if the old container still maps that depth to this very child.
        if (previous->childAtDepth(child->depth()) == child.get()) {
            previous->removeChildAt(child->depth());
        }
    }
    // Also handles a move within this container: the old slot was just cleared above, and any
    // occupant of the new depth is detached here.
    removeChildAt(depth);
    child->attach(this, depth);
    children_.emplace(depth, std::move(child));
}

DisplayObjectPtr DisplayObjectContainer::removeChildAt(int depth) {
    auto found = children_.find(depth);
    if (found == children_.end()) {
        return nullptr;
    }
    // Moved out before erasing, so the child stays alive for detach and for the caller.
    DisplayObjectPtr removed = std::move(found->second);
    children_.erase(found);
    removed->detach();
    return removed;
}

std::optional<Rectangle> DisplayObjectContainer::boundsThrough(const Matrix& toTarget) const {
    std::optional<Rectangle> bounds;
    for (const auto& [depth, child] : children_) {
        // Child space is carried by the child's matrix, then toTarget; unite skips children
        // drawing nothing.
        bounds = unite(bounds, child->boundsThrough(concat(toTarget, child->matrix())));
    }
    return bounds;
}

bool DisplayObjectContainer::containsLocalPoint(Point local) const {
    for (const auto& [depth, child] : children_) {
        // A child with a singular matrix is skipped rather than tested through the identity
        // fallback.
        if (!child->hasInverse()) {
            continue;
        }
        if (child->containsLocalPoint(transformPoint(child->inverseMatrix(), local))) {
            return true;
        }
    }
    return false;
}

}  // namespace player
