#pragma once
// Drawing the display list straight onto a cairo context, object by object, and
// measuring where each part of it may draw. The renderer's kept picture is made of
// what this draws; nothing here keeps anything from one draw to the next beyond the
// painters' drawing forms of the definitions.
//
// What shows: every visible object bottom-up. An object's alpha multiplies down the
// tree into the colours of the shapes, bitmaps and texts inside it; an object whose
// alpha comes to 0 is skipped. A child with a clip depth is not drawn: it masks its
// following siblings up to that depth with the areas it covers, whatever their colour
// or alpha. A button shows the look of its state.

#include <cairo.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "bitmap_painter.hpp"
#include "device_boxes.hpp"
#include "font_faces.hpp"
#include "player/definitions.hpp"
#include "player/display_object.hpp"
#include "player/display_object_container.hpp"
#include "player/stage.hpp"
#include "shape_painter.hpp"
#include "text_painter.hpp"

namespace render {

using ChildIterator = std::map<int, player::DisplayObjectPtr>::const_iterator;

// What draws each kind of leaf, with the drawing forms each keeps. Painters are for one
// thread at a time; painters for several threads share the fonts, which only hold faces.
struct Painters {
    explicit Painters(const player::MovieDef& movieDef)
        : Painters(movieDef, std::make_shared<const FontFaces>(movieDef.fonts)) {}
    Painters(const player::MovieDef& movieDef, std::shared_ptr<const FontFaces> sharedFonts)
        : movie(movieDef),
          fontFaces(std::move(sharedFonts)),
          fonts(*fontFaces),
          bitmaps(movieDef),
          shapes(movieDef, bitmaps),
          texts(movieDef, fonts) {}

    // Builds the drawing form of every shape, bitmap and static text of the movie, and
    // the gradient fills' buffer, now rather than as each is first drawn; what was built
    // before is not built again.
    void buildAhead();

    const player::MovieDef& movie;
    std::shared_ptr<const FontFaces> fontFaces;
    const FontFaces& fonts;
    BitmapPainter bitmaps;
    ShapePainter shapes;
    TextPainter texts;
};

std::optional<DeviceBox> unite(const std::optional<DeviceBox>& a, const std::optional<DeviceBox>& b);

// The object's matrix followed by its parent's; false when the result cannot draw
// (squashed to a line or a point, or not finite).
bool childMatrix(const player::DisplayObject& object, const cairo_matrix_t& parent, cairo_matrix_t& out);

// The container that holds the whole list: down from the stage through containers
// holding one child each (the stage holds the main timeline), with the matrix and alpha
// it is drawn with and the containers passed on the way, itself included.
struct ListHolder {
    const player::DisplayObjectContainer* container = nullptr;
    cairo_matrix_t matrix{};
    double alpha = 1.0;
    bool drawsNothing = false;  // one of the holders is hidden, transparent or squashed
};
template <typename Visit>
ListHolder findListHolder(const player::Stage& stage, const cairo_matrix_t& toDevice, Visit&& visitHolder);

// The clip, background and settings every drawing of a stage starts from: cr clipped to
// `clip` (device units), the background painted there when `paintBackground`, the
// current matrix left as the identity.
void beginStage(cairo_t* cr, const DeviceBox& clip, const Painters& painters, bool paintBackground);

// The stage's rectangle in device units.
DeviceBox stageArea(const player::Stage& stage, const cairo_matrix_t& toDevice);

class ListDrawing {
  public:
    // Draws onto cr, skipping leaves that fall wholly outside `visible` (device units).
    // A drawing that only measures may take a null context. `clipBox`, when given, is
    // cr's clip, one rectangle in device units (cairo tells only whole pixels of it):
    // shapes drawn within it alone may paint faded parts from kept pictures.
    ListDrawing(cairo_t* cr, Painters& painters, DeviceBox visible, std::optional<DeviceBox> clipBox = {})
        : cr_(cr), painters_(painters), visible_(visible), clipBox_(clipBox) {}

    void drawObject(const player::DisplayObject& object, const cairo_matrix_t& parent, double parentAlpha);
    // Children from first to last, each mask with the siblings it masks.
    void drawChildren(ChildIterator first, ChildIterator last, const cairo_matrix_t& matrix, double alpha);

    // Where these children may show anything: the union of the boxes of those that are
    // visible, not masks and not transparent; nothing when none may show.
    std::optional<DeviceBox> shownBox(ChildIterator first, ChildIterator last, const cairo_matrix_t& matrix);

  private:
    void drawMasked(const player::DisplayObject& mask, ChildIterator first, ChildIterator last,
                    const cairo_matrix_t& parent, double alpha);
    void drawCoverage(const player::DisplayObject& object, const cairo_matrix_t& parent);
    std::optional<DeviceBox> coverageBox(const player::DisplayObject& object, const cairo_matrix_t& parent);
    std::optional<DeviceBox> leafBox(const player::DisplayObject& object, const cairo_matrix_t& matrix);
    void drawLeaf(const player::DisplayObject& object, const cairo_matrix_t& matrix, double alpha,
                  bool coverage);

    cairo_t* cr_;
    Painters& painters_;
    DeviceBox visible_;
    std::optional<DeviceBox> clipBox_;
    int shapeClips_ = 0;  // masks of one shape clipping what is drawn now
};

template <typename Visit>
ListHolder findListHolder(const player::Stage& stage, const cairo_matrix_t& toDevice, Visit&& visitHolder) {
    const player::DisplayObjectContainer* container = &stage;
    cairo_matrix_t parent = toDevice;
    double alpha = 1.0;
    while (true) {
        visitHolder(*container);
        ListHolder holder{container, {}, alpha * std::clamp(container->alpha(), 0.0, 1.0), false};
        if (!container->visible() || !(holder.alpha > 0.0) ||
            !childMatrix(*container, parent, holder.matrix)) {
            holder.drawsNothing = true;
            return holder;
        }
        const auto& children = container->children();
        const player::DisplayObject* only = children.size() == 1 ? children.begin()->second.get() : nullptr;
        const auto* inner = dynamic_cast<const player::DisplayObjectContainer*>(only);
        if (inner == nullptr || only->clipDepth()) {
            return holder;
        }
        container = inner;
        parent = holder.matrix;
        alpha = holder.alpha;
    }
}

}  // namespace render
