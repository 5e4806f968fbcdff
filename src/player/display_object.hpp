#pragma once
// The base of everything on the display list. The translation of an object's matrix
// is held in whole twips: x, y and the matrix's tx and ty go through pixelsToTwips on
// every write, and a read gives back exactly what was stored. The inverse of the
// matrix is kept alongside for hit tests.

#include <memory>
#include <optional>
#include <string>

#include "event_dispatcher.hpp"
#include "geometry.hpp"
#include "twips.hpp"

namespace player {

class DisplayObjectContainer;
class Player;
class Stage;

enum class DisplayKind : std::uint8_t {
    Shape,
    Bitmap,
    StaticText,
    TextField,
    Button,
    Sprite,
    MovieClip,
    Stage
};

class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
  public:
    DisplayObject(Player& player, DisplayKind kind) : player_(&player), kind_(kind) {}
    ~DisplayObject() override = default;

    DisplayKind kind() const { return kind_; }
    Player& player() const { return *player_; }

    // ---- placement -------------------------------------------------------------
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // The container that holds the object on the display list (null for a button's
    // state, which its button holds without being a container).
    DisplayObjectContainer* parent() const;
    // Whatever holds the object: its container, or the button whose state it is.
    DisplayObject* holder() const { return holder_; }
    Stage* stage() const;  // the stage, while the object is on its display list
    int depth() const { return depth_; }
    std::optional<int> clipDepth() const { return clipDepth_; }
    void setClipDepth(std::optional<int> clipDepth) { clipDepth_ = clipDepth; }

    double alpha() const { return alpha_; }
    void setAlpha(double alpha) { alpha_ = alpha; }
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

    // ---- transform ---------------------------------------------------------------
    double x() const { return twipsToPixels(tx_); }
    double y() const { return twipsToPixels(ty_); }
    void setX(double x);
    void setY(double y);
    // atan2(b, a) in degrees, above -180 and up to 180.
    double rotation() const;
    // A copy of the transform, translation in the parent's pixels.
    Matrix matrix() const { return {a_, b_, c_, d_, twipsToPixels(tx_), twipsToPixels(ty_)}; }
    // Takes the matrix; its translation is cut to twips.
    void setMatrix(const Matrix& m);
    const Matrix& inverseMatrix() const;  // identity when the matrix has no inverse
    bool hasInverse() const {
        (void)inverseMatrix();
        return hasInverse_;
    }

    // From this object's coordinates to the stage's (or the top of its holder chain).
    Matrix concatenatedMatrix() const;
    // The way back: a stage point in this object's own coordinates; nothing when a
    // matrix on the way squashes the plane.
    std::optional<Point> localFromStage(Point stagePoint) const;

    // ---- geometry the scripts ask for ------------------------------------------------
    // The axis-aligned box, in targetSpace's coordinates, of everything this object
    // draws (strokes not counted). A null targetSpace means this object's own space.
    // An object that draws nothing gives a zero rectangle at its origin.
    Rectangle getRect(const DisplayObject* targetSpace) const;
    // With shapeFlag: true when the stage point lies in a filled area of this object or
    // of anything inside it, whatever the fill's colour or alpha. Without: true when the
    // point lies in the box of getRect(stage). False for a point that is NaN or infinite.
    bool hitTestPoint(double x, double y, bool shapeFlag) const;

    // ---- for subclasses and the player ---------------------------------------------------
    // Bounds of what this object draws, carried through `toTarget` (its own space to the
    // target's); nothing when it draws nothing.
    virtual std::optional<Rectangle> boundsThrough(const Matrix& toTarget) const = 0;
    // Whether a point in this object's own coordinates lies in a filled area of it.
    virtual bool containsLocalPoint(Point local) const = 0;

    // Set by the container or button that holds the object.
    void attach(DisplayObject* holder, int depth) {
        holder_ = holder;
        depth_ = depth;
    }
    void detach() { holder_ = nullptr; }

    // The timeline placement that made this object, if a timeline did: the frame that
    // placed it and the character, so that a jump back can tell whether it is still the
    // same placement.
    struct TimelineOrigin {
        int placedOnFrame = 0;
        int character = 0;
    };
    const std::optional<TimelineOrigin>& timelineOrigin() const { return origin_; }
    void setTimelineOrigin(TimelineOrigin origin) { origin_ = origin; }

  protected:
    void callListener(const Listener& listener, Event& event) override;

  private:
    Player* player_;
    DisplayKind kind_;
    std::string name_;
    DisplayObject* holder_ = nullptr;
    int depth_ = 0;
    std::optional<int> clipDepth_;
    double alpha_ = 1.0;
    bool visible_ = true;
    double a_ = 1.0, b_ = 0.0, c_ = 0.0, d_ = 1.0;
    Twips tx_ = 0, ty_ = 0;
    mutable Matrix inverse_;
    mutable bool inverseDirty_ = false;
    mutable bool hasInverse_ = true;
    std::optional<TimelineOrigin> origin_;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

}  // namespace player
