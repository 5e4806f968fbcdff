#include "stage_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "bitmap_painter.hpp"
#include "font_faces.hpp"
#include "layer_cache.hpp"
#include "player/display_object_container.hpp"
#include "player/shape.hpp"
#include "player/simple_button.hpp"
#include "player/text_field.hpp"
#include "shape_painter.hpp"
#include "text_painter.hpp"

namespace render {

// What draws each kind of leaf, with the drawing forms each keeps, and the kept
// pictures of the unchanging runs of the display list.
struct RendererParts {
    RendererParts(const player::MovieDef& movieDef, RenderOptions renderOptions)
        : movie(movieDef),
          options(renderOptions),
          fonts(movieDef.fonts),
          bitmaps(movieDef),
          shapes(movieDef, bitmaps),
          texts(movieDef, fonts) {}

    const player::MovieDef& movie;
    RenderOptions options;
    FontFaces fonts;
    BitmapPainter bitmaps;
    ShapePainter shapes;
    TextPainter texts;
    LayerCache layers;
};

namespace {

// Below this many square device units per square unit an object is far smaller than a
// pixel; cairo also refuses matrices that squash the plane.
constexpr double kSmallestArea = 1e-12;
// Kept pictures go no larger than cairo's images.
constexpr double kLargestPicture = 32767.0;
// Device pixels around a leaf's box for anti-aliasing and hairlines.
constexpr double kBoundsSlack = 2.0;

struct DeviceBox {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    bool meets(const DeviceBox& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

// The object's matrix followed by its parent's; false when the result cannot draw
// (squashed to a line or a point, or not finite).
bool childMatrix(const player::DisplayObject& object, const cairo_matrix_t& parent, cairo_matrix_t& out) {
    const player::Matrix m = object.matrix();
    const cairo_matrix_t local{m.a, m.b, m.c, m.d, m.tx, m.ty};
    cairo_matrix_multiply(&out, &local, &parent);
    const double area = out.xx * out.yy - out.xy * out.yx;
    return std::isfinite(out.x0) && std::isfinite(out.y0) && std::isfinite(area) &&
           std::abs(area) >= kSmallestArea;
}

DeviceBox deviceBox(const player::Rectangle& local, const cairo_matrix_t& m) {
    const player::Rectangle box = player::transformBounds({m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}, local);
    return {box.x - kBoundsSlack, box.y - kBoundsSlack, box.right() + kBoundsSlack,
            box.bottom() + kBoundsSlack};
}

std::optional<DeviceBox> unite(const std::optional<DeviceBox>& a, const std::optional<DeviceBox>& b) {
    if (!a || !b) {
        return a ? a : b;
    }
    return DeviceBox{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                     std::max(a->bottom, b->bottom)};
}

// One draw: the walk down the display list onto one context.
class DisplayListWalk {
  public:
    DisplayListWalk(cairo_t* cr, RendererParts& parts, DeviceBox visible)
        : cr_(cr), parts_(parts), visible_(visible) {}

    void drawObject(const player::DisplayObject& object, const cairo_matrix_t& parent, double parentAlpha) {
        if (!object.visible()) {
            return;
        }
        const double alpha = parentAlpha * std::clamp(object.alpha(), 0.0, 1.0);
        cairo_matrix_t matrix;
        if (!(alpha > 0.0) || !childMatrix(object, parent, matrix)) {
            return;
        }
        if (const auto* container = dynamic_cast<const player::DisplayObjectContainer*>(&object)) {
            drawChildren(container->children().begin(), container->children().end(), matrix, alpha);
        } else if (const auto* button = dynamic_cast<const player::SimpleButton*>(&object)) {
            drawObject(button->shownState(), matrix, alpha);
        } else {
            const std::optional<DeviceBox> box = leafBox(object, matrix);
            if (box && box->meets(visible_)) {
                drawLeaf(object, matrix, alpha, false);
            }
        }
    }

    // Whether children may show anything within `area`.
    bool mayDrawWithin(ChildIterator first, ChildIterator last, const cairo_matrix_t& matrix,
                       const DeviceBox& area) {
        for (ChildIterator it = first; it != last; ++it) {
            const player::DisplayObject* child = it->second.get();
            if (child == nullptr || child->clipDepth() || !child->visible() || !(child->alpha() > 0.0)) {
                continue;
            }
            const std::optional<DeviceBox> box = coverageBox(*child, matrix);
            if (box && box->meets(area)) {
                return true;
            }
        }
        return false;
    }

    // Where children may draw, masks or not: the union of their boxes.
    std::optional<DeviceBox> boxOf(ChildIterator first, ChildIterator last, const cairo_matrix_t& matrix) {
        std::optional<DeviceBox> box;
        for (ChildIterator it = first; it != last; ++it) {
            if (it->second != nullptr && !it->second->clipDepth()) {
                box = unite(box, coverageBox(*it->second, matrix));
            }
        }
        return box;
    }

    void drawChildren(ChildIterator first, ChildIterator last, const cairo_matrix_t& matrix, double alpha) {
        for (ChildIterator it = first; it != last;) {
            const player::DisplayObject* child = it->second.get();
            ++it;
            if (child == nullptr) {
                continue;
            }
            if (const std::optional<int> clipDepth = child->clipDepth()) {
                ChildIterator masked = it;
                while (it != last && it->first <= *clipDepth) {
                    ++it;
                }
                drawMasked(*child, masked, it, matrix, alpha);
                continue;
            }
            drawObject(*child, matrix, alpha);
        }
    }

  private:
    void drawMasked(const player::DisplayObject& mask, ChildIterator first, ChildIterator last,
                    const cairo_matrix_t& parent, double alpha) {
        cairo_matrix_t maskMatrix;
        if (first == last || !childMatrix(mask, parent, maskMatrix)) {
            return;
        }
        cairo_save(cr_);
        const auto* shape = dynamic_cast<const player::Shape*>(&mask);
        if (shape != nullptr && parts_.shapes.clipTo(cr_, shape->definition(), maskMatrix)) {
            drawChildren(first, last, parent, alpha);
            cairo_restore(cr_);
            return;
        }
        // Anything else masks by its rendered coverage, through two groups no larger
        // than the mask's box.
        const std::optional<DeviceBox> box = coverageBox(mask, parent);
        if (!box || !box->meets(visible_)) {
            cairo_restore(cr_);
            return;
        }
        const double left = std::floor(std::max(box->left, visible_.left));
        const double top = std::floor(std::max(box->top, visible_.top));
        const double right = std::ceil(std::min(box->right, visible_.right));
        const double bottom = std::ceil(std::min(box->bottom, visible_.bottom));
        cairo_identity_matrix(cr_);
        cairo_new_path(cr_);
        cairo_rectangle(cr_, left, top, right - left, bottom - top);
        cairo_clip(cr_);
        cairo_push_group(cr_);
        drawChildren(first, last, parent, alpha);
        CairoPattern content(cairo_pop_group(cr_));
        cairo_push_group_with_content(cr_, CAIRO_CONTENT_ALPHA);
        cairo_set_source_rgba(cr_, 0.0, 0.0, 0.0, 1.0);
        drawCoverage(mask, parent);
        CairoPattern coverage(cairo_pop_group(cr_));
        cairo_identity_matrix(cr_);
        cairo_set_source(cr_, content.get());
        cairo_mask(cr_, coverage.get());
        cairo_restore(cr_);
    }

    // A mask covers with its shape alone: colours, alphas and visibility inside it
    // play no part, and masks inside it do not mask.
    void drawCoverage(const player::DisplayObject& object, const cairo_matrix_t& parent) {
        cairo_matrix_t matrix;
        if (!childMatrix(object, parent, matrix)) {
            return;
        }
        if (const auto* container = dynamic_cast<const player::DisplayObjectContainer*>(&object)) {
            for (const auto& [depth, child] : container->children()) {
                if (child != nullptr && !child->clipDepth()) {
                    drawCoverage(*child, matrix);
                }
            }
        } else if (const auto* button = dynamic_cast<const player::SimpleButton*>(&object)) {
            drawCoverage(button->shownState(), matrix);
        } else {
            drawLeaf(object, matrix, 1.0, true);
        }
    }

    std::optional<DeviceBox> coverageBox(const player::DisplayObject& object, const cairo_matrix_t& parent) {
        cairo_matrix_t matrix;
        if (!childMatrix(object, parent, matrix)) {
            return std::nullopt;
        }
        if (const auto* container = dynamic_cast<const player::DisplayObjectContainer*>(&object)) {
            std::optional<DeviceBox> box;
            for (const auto& [depth, child] : container->children()) {
                if (child != nullptr && !child->clipDepth()) {
                    box = unite(box, coverageBox(*child, matrix));
                }
            }
            return box;
        }
        if (const auto* button = dynamic_cast<const player::SimpleButton*>(&object)) {
            return coverageBox(button->shownState(), matrix);
        }
        return leafBox(object, matrix);
    }

    std::optional<DeviceBox> leafBox(const player::DisplayObject& object, const cairo_matrix_t& matrix) {
        std::optional<player::Rectangle> local;
        if (const auto* shape = dynamic_cast<const player::Shape*>(&object)) {
            local = parts_.shapes.bounds(shape->definition());
        } else if (const auto* bitmap = dynamic_cast<const player::Bitmap*>(&object)) {
            const player::BitmapDef& def = bitmap->definition();
            local =
                player::Rectangle{0.0, 0.0, static_cast<double>(def.width), static_cast<double>(def.height)};
        } else if (const auto* text = dynamic_cast<const player::StaticText*>(&object)) {
            local = parts_.texts.staticTextBounds(text->definition());
        } else if (const auto* field = dynamic_cast<const player::TextField*>(&object)) {
            local = field->definition().box;
        }
        if (!local) {
            return std::nullopt;
        }
        return deviceBox(*local, matrix);
    }

    void drawLeaf(const player::DisplayObject& object, const cairo_matrix_t& matrix, double alpha,
                  bool coverage) {
        if (const auto* shape = dynamic_cast<const player::Shape*>(&object)) {
            parts_.shapes.paint(cr_, shape->definition(), matrix, alpha, coverage);
        } else if (const auto* bitmap = dynamic_cast<const player::Bitmap*>(&object)) {
            parts_.bitmaps.paint(cr_, bitmap->definition(), matrix, alpha, coverage);
        } else if (const auto* text = dynamic_cast<const player::StaticText*>(&object)) {
            parts_.texts.paintStaticText(cr_, text->definition(), matrix, alpha, coverage);
        } else if (const auto* field = dynamic_cast<const player::TextField*>(&object)) {
            parts_.texts.paintTextField(cr_, *field, matrix, alpha, coverage);
        }
    }

    cairo_t* cr_;
    RendererParts& parts_;
    DeviceBox visible_;
};

// The container that holds the whole list: down from the stage through containers
// holding one child each (the stage holds the main timeline), with the matrix and
// alpha it is drawn with. Nothing when one of them draws nothing.
struct ListHolder {
    const player::DisplayObjectContainer* container = nullptr;
    cairo_matrix_t matrix{};
    double alpha = 1.0;
};

std::optional<ListHolder> findListHolder(const player::Stage& stage, const cairo_matrix_t& toDevice,
                                         LayerCache& layers) {
    const player::DisplayObjectContainer* container = &stage;
    cairo_matrix_t parent = toDevice;
    double alpha = 1.0;
    while (true) {
        layers.addHolder(*container);
        cairo_matrix_t matrix;
        alpha *= std::clamp(container->alpha(), 0.0, 1.0);
        if (!container->visible() || !(alpha > 0.0) || !childMatrix(*container, parent, matrix)) {
            return std::nullopt;
        }
        const auto& children = container->children();
        const player::DisplayObject* only = children.size() == 1 ? children.begin()->second.get() : nullptr;
        const auto* inner = dynamic_cast<const player::DisplayObjectContainer*>(only);
        if (inner == nullptr || only->clipDepth()) {
            return ListHolder{container, matrix, alpha};
        }
        container = inner;
        parent = matrix;
    }
}

// The clip, background and settings every drawing of a stage starts from.
void beginStage(cairo_t* cr, const cairo_matrix_t& toDevice, const player::Stage& stage,
                const RendererParts& parts, bool paintBackground) {
    cairo_set_matrix(cr, &toDevice);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0.0, 0.0, stage.stageWidth(), stage.stageHeight());
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    if (paintBackground) {
        const player::Rgba background = parts.movie.background;
        cairo_set_source_rgba(cr, background.r / 255.0, background.g / 255.0, background.b / 255.0,
                              background.a / 255.0);
        cairo_paint(cr);
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_font_options(cr, parts.fonts.options());
    cairo_identity_matrix(cr);
}

DeviceBox clipBox(cairo_t* cr) {
    DeviceBox box;
    cairo_clip_extents(cr, &box.left, &box.top, &box.right, &box.bottom);
    return box;
}

// The device pixels of the stage, whole; nothing when they would make a larger picture
// than cairo can hold.
std::optional<PixelBox> stagePixels(const player::Stage& stage, const cairo_matrix_t& toDevice) {
    const double left = std::floor(toDevice.x0);
    const double top = std::floor(toDevice.y0);
    const double right = std::ceil(toDevice.x0 + stage.stageWidth() * toDevice.xx);
    const double bottom = std::ceil(toDevice.y0 + stage.stageHeight() * toDevice.yy);
    const auto inRange = [](double v) { return v >= -kLargestPicture && v <= 2.0 * kLargestPicture; };
    if (!inRange(left) || !inRange(top) || !inRange(right) || !inRange(bottom) || !(right - left >= 1.0) ||
        !(bottom - top >= 1.0) || right - left > kLargestPicture || bottom - top > kLargestPicture) {
        return std::nullopt;
    }
    return PixelBox{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                    static_cast<int>(bottom - top)};
}

// Where a band's units may draw, in whole device pixels within the stage; nothing when
// they draw nothing there.
std::optional<PixelBox> bandPixels(DisplayListWalk& walk, const LayerCache& layers, const Band& band,
                                   const ListHolder& holder, const PixelBox& stage) {
    std::optional<DeviceBox> drawn;
    for (std::size_t unit = band.firstUnit; unit < band.firstUnit + band.unitCount; ++unit) {
        drawn = unite(drawn, walk.boxOf(layers.unitStart(unit), layers.unitEnd(unit), holder.matrix));
    }
    if (!drawn) {
        return std::nullopt;
    }
    const double left = std::max(std::floor(drawn->left), static_cast<double>(stage.x));
    const double top = std::max(std::floor(drawn->top), static_cast<double>(stage.y));
    const double right = std::min(std::ceil(drawn->right), static_cast<double>(stage.x + stage.width));
    const double bottom = std::min(std::ceil(drawn->bottom), static_cast<double>(stage.y + stage.height));
    if (!(right > left && bottom > top)) {
        return std::nullopt;
    }
    return PixelBox{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                    static_cast<int>(bottom - top)};
}

// Draws a band's units (and, for the bottom band, the background) into its picture.
void drawBand(RendererParts& parts, Band& band, const player::Stage& stage, const cairo_matrix_t& toDevice,
              const ListHolder& holder, const PixelBox& stageBox, DisplayListWalk& measure) {
    LayerCache& layers = parts.layers;
    std::optional<PixelBox> box = stageBox;
    if (!band.opaqueBase) {
        box = bandPixels(measure, layers, band, holder, stageBox);
    }
    if (!box || !layers.prepare(band, *box)) {
        return;
    }
    CairoContext cr(cairo_create(band.surface.get()));
    cairo_matrix_t shifted = toDevice;
    shifted.x0 -= box->x;
    shifted.y0 -= box->y;
    cairo_matrix_t holderMatrix = holder.matrix;
    holderMatrix.x0 -= box->x;
    holderMatrix.y0 -= box->y;
    beginStage(cr.get(), shifted, stage, parts, band.opaqueBase);
    DisplayListWalk walk(cr.get(), parts, clipBox(cr.get()));
    walk.drawChildren(layers.unitStart(band.firstUnit), layers.unitEnd(band.firstUnit + band.unitCount - 1),
                      holderMatrix, holder.alpha);
    band.usable = cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS;
}

// Records what each unit of the list draws into the layers' frame (the one begin() or
// beginComparison() started) and finds the container that holds the list; nothing when
// the list draws nothing.
std::optional<ListHolder> recordList(RendererParts& parts, const player::Stage& stage,
                                     const cairo_matrix_t& toDevice,
                                     const std::optional<PixelBox>& stageBox) {
    LayerCache& layers = parts.layers;
    const std::optional<ListHolder> holder = findListHolder(stage, toDevice, layers);
    if (!holder) {
        return holder;
    }
    // Only measures: it never draws, so it needs no context.
    DisplayListWalk measure(nullptr, parts, {});
    const std::optional<DeviceBox> stageArea =
        stageBox
            ? std::optional<DeviceBox>({static_cast<double>(stageBox->x), static_cast<double>(stageBox->y),
                                        static_cast<double>(stageBox->x + stageBox->width),
                                        static_cast<double>(stageBox->y + stageBox->height)})
            : std::nullopt;
    const auto& children = holder->container->children();
    for (ChildIterator it = children.begin(); it != children.end();) {
        const ChildIterator first = it;
        const player::DisplayObject* child = it->second.get();
        ++it;
        if (child != nullptr && child->clipDepth()) {
            while (it != children.end() && it->first <= *child->clipDepth()) {
                ++it;
            }
        }
        layers.addUnit(first, it, !stageArea || measure.mayDrawWithin(first, it, holder->matrix, *stageArea));
    }
    return holder;
}

}  // namespace

StageRenderer::StageRenderer(const player::MovieDef& movie, RenderOptions options)
    : parts_(std::make_unique<RendererParts>(movie, options)) {}

StageRenderer::~StageRenderer() = default;

bool StageRenderer::drawsAsLastTime(const player::Stage& stage, double scale, double offsetX,
                                    double offsetY) const {
    if (!(scale > 0.0) || !std::isfinite(scale) || !std::isfinite(offsetX) || !std::isfinite(offsetY)) {
        return false;
    }
    RendererParts& parts = *parts_;
    if (!parts.options.keepPictures) {
        return false;
    }
    cairo_matrix_t toDevice;
    cairo_matrix_init(&toDevice, scale, 0.0, 0.0, scale, offsetX, offsetY);
    parts.layers.beginComparison({scale, offsetX, offsetY, stage.stageWidth(), stage.stageHeight()});
    recordList(parts, stage, toDevice, stagePixels(stage, toDevice));
    return parts.layers.matchesLastFrame();
}

void StageRenderer::draw(cairo_t* cr, const player::Stage& stage, double scale, double offsetX,
                         double offsetY) const {
    if (cr == nullptr || cairo_status(cr) != CAIRO_STATUS_SUCCESS || !(scale > 0.0) ||
        !std::isfinite(scale) || !std::isfinite(offsetX) || !std::isfinite(offsetY)) {
        return;
    }
    RendererParts& parts = *parts_;
    cairo_matrix_t toDevice;
    cairo_matrix_init(&toDevice, scale, 0.0, 0.0, scale, offsetX, offsetY);

    if (!parts.options.keepPictures) {
        cairo_save(cr);
        beginStage(cr, toDevice, stage, parts, true);
        DisplayListWalk walk(cr, parts, clipBox(cr));
        walk.drawObject(stage, toDevice, 1.0);
        cairo_restore(cr);
        return;
    }

    LayerCache& layers = parts.layers;
    layers.begin({scale, offsetX, offsetY, stage.stageWidth(), stage.stageHeight()});
    const std::optional<PixelBox> stageBox = stagePixels(stage, toDevice);
    const std::optional<ListHolder> holder = recordList(parts, stage, toDevice, stageBox);
    DisplayListWalk measure(cr, parts, {});
    layers.plan(parts.movie.background.a == 255);
    std::vector<Band>& bands = layers.bands();
    if (holder && stageBox) {
        for (Band& band : bands) {
            if (band.needsDrawing) {
                drawBand(parts, band, stage, toDevice, *holder, *stageBox, measure);
            }
        }
    }

    cairo_save(cr);
    const bool keptBase = !bands.empty() && bands.front().opaqueBase && bands.front().usable;
    beginStage(cr, toDevice, stage, parts, !keptBase);
    if (holder) {
        DisplayListWalk walk(cr, parts, clipBox(cr));
        auto band = bands.begin();
        std::size_t unit = 0;
        while (unit < layers.unitCount()) {
            if (band != bands.end() && band->firstUnit == unit && band->usable) {
                cairo_identity_matrix(cr);
                cairo_set_source(cr, band->picture.get());
                cairo_new_path(cr);
                cairo_rectangle(cr, band->box.x, band->box.y, band->box.width, band->box.height);
                cairo_fill(cr);
                unit += band->unitCount;
                ++band;
                continue;
            }
            if (band != bands.end() && band->firstUnit == unit) {
                ++band;
            }
            walk.drawChildren(layers.unitStart(unit), layers.unitEnd(unit), holder->matrix, holder->alpha);
            ++unit;
        }
    }
    cairo_restore(cr);
}

}  // namespace render
