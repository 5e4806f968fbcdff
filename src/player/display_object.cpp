/*
 * Implements placement and transform queries for display objects. Parent and stage are found by
 * walking up the holder chain. The setters store translation in twips and mark the cached inverse
 * stale. The geometry queries compose matrices along the holder chain. Bounds come from the
 * subclass's boundsThrough. The shape hit test maps the stage point down through each inverse and
 * asks containsLocalPoint.
 */
#include "display_object.hpp"

#include <numbers>
#include <vector>

#include "display_object_container.hpp"
#include "player.hpp"
#include "stage.hpp"

namespace player {

namespace {

bool isContainerKind(DisplayKind kind) {
    return kind == DisplayKind::Sprite || kind == DisplayKind::MovieClip || kind == DisplayKind::Stage;
}

}  // namespace

DisplayObjectContainer* DisplayObject::parent() const {
    // A holder that is not a Sprite, MovieClip or Stage (a button holding its state) gives null,
    // so the static_cast below only ever sees container kinds.
    if (holder_ == nullptr || !isContainerKind(holder_->kind())) {
        return nullptr;
    }
    return static_cast<DisplayObjectContainer*>(holder_);
}

Stage* DisplayObject::stage() const {
    const DisplayObject* object = this;
    // Starts at the object itself, so a stage returns itself; a chain ending without a Stage gives
    // null.
    while (object != nullptr) {
        if (object->kind() == DisplayKind::Stage) {
            return static_cast<Stage*>(const_cast<DisplayObject*>(object));
        }
        object = object->holder();
    }
    return nullptr;
}

void DisplayObject::setX(double x) {
    tx_ = pixelsToTwips(x);
    // The cached inverse depends on the translation too, so every write to tx or ty marks it
    // stale.
    inverseDirty_ = true;
}

void DisplayObject::setY(double y) {
    ty_ = pixelsToTwips(y);
    inverseDirty_ = true;
}

double DisplayObject::rotation() const {
    const double degrees = std::atan2(b_, a_) * (180.0 / std::numbers::pi);
    // atan2 gives -pi for a negative zero or vanishing b; that heading is 180.
    return degrees <= -180.0 ? 180.0 : degrees;
}

void DisplayObject::setMatrix(const Matrix& m) {
    a_ = m.a;
    b_ = m.b;
    c_ = m.c;
    d_ = m.d;
    tx_ = pixelsToTwips(m.tx);
    ty_ = pixelsToTwips(m.ty);
    inverseDirty_ = true;
}

const Matrix& DisplayObject::inverseMatrix() const {
    // Recomputed on demand; a singular matrix sets hasInverse_ false and caches identity, so
    // callers check hasInverse before trusting it.
    if (inverseDirty_) {
        const auto inverse = invert(matrix());
        hasInverse_ = inverse.has_value();
        inverse_ = inverse.value_or(Matrix::identity());
        inverseDirty_ = false;
    }
    return inverse_;
}

Matrix DisplayObject::concatenatedMatrix() const {
    Matrix result = matrix();
    // Each holder wraps the result from outside: a child at tx 10 inside a parent at tx 5 ends at
    // tx 15.
    for (const DisplayObject* holder = holder_; holder != nullptr; holder = holder->holder()) {
        result = concat(holder->matrix(), result);
    }
    return result;
}

std::optional<Point> DisplayObject::localFromStage(Point stagePoint) const {
    std::vector<const DisplayObject*> chain;
    for (const DisplayObject* at = this; at != nullptr; at = at->holder()) {
        chain.push_back(at);
    }
    Point local = stagePoint;
    // Undoes the outermost transform first: stage x 15 under parent tx 5 and child tx 10 becomes
    // 10, then 0.
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        if (!(*at)->hasInverse()) {
            return std::nullopt;
        }
        local = transformPoint((*at)->inverseMatrix(), local);
    }
    return local;
}

Rectangle DisplayObject::getRect(const DisplayObject* targetSpace) const {
    Matrix toTarget = Matrix::identity();
    if (targetSpace != nullptr && targetSpace != this) {
        // Object space to target space is this object's concatenated matrix followed by the
        // target's inverse; a singular target falls back to identity, leaving stage coordinates.
        const auto fromTarget = invert(targetSpace->concatenatedMatrix());
        toTarget = concat(fromTarget.value_or(Matrix::identity()), concatenatedMatrix());
    }
    if (const auto bounds = boundsThrough(toTarget)) {
        return *bounds;
    }
    // Nothing drawn: a zero-size box at the origin, carried into target space.
    const Point origin = transformPoint(toTarget, {0.0, 0.0});
    return {origin.x, origin.y, 0.0, 0.0};
}

bool DisplayObject::hitTestPoint(double x, double y, bool shapeFlag) const {
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return false;
    }
    if (!shapeFlag) {
        // The box test uses edges as inside, because Rectangle::contains uses inclusive
        // comparisons.
        const auto bounds = boundsThrough(concatenatedMatrix());
        return bounds && bounds->contains({x, y});
    }
    const auto local = localFromStage({x, y});
    return local && containsLocalPoint(*local);
}

void DisplayObject::callListener(const Listener& listener, Event& event) {
    // Goes through the player's runGuarded instead of the base class's try/catch.
    player().runGuarded([&] { listener(event); });
}

}  // namespace player
