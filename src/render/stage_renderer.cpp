#include "stage_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "fading_pictures.hpp"
#include "frame_changes.hpp"
#include "list_drawing.hpp"
#include "redraw_plan.hpp"
#include "stage_picture.hpp"

namespace render {

namespace {

int workersFor(const RenderOptions& options) {
    if (!options.keepPictures) {
        return 1;  // everything is drawn straight onto the target, on the caller
    }
    return options.threads > 0 ? options.threads : DrawWorkers::machineCount();
}

}  // namespace

// The painters, the workers, and what the renderer keeps from one draw to the next.
struct RendererParts {
    RendererParts(const player::MovieDef& movieDef, RenderOptions renderOptions)
        : options(renderOptions), workers(workersFor(renderOptions)) {
        auto fonts = std::make_shared<const FontFaces>(movieDef.fonts);
        for (int worker = 0; worker < workers.count(); ++worker) {
            workerPainters.push_back(std::make_unique<Painters>(movieDef, fonts));
            if (renderOptions.keepPictures) {
                workerPainters.back()->shapes.paintFadesFrom(&fading);
            }
        }
    }

    // The caller's painters, which also measure.
    Painters& painters() { return *workerPainters.front(); }

    RenderOptions options;
    DrawWorkers workers;
    std::vector<std::unique_ptr<Painters>> workerPainters;  // one for each worker
    FrameRecord drawn;                                      // the frame the last draw drew
    FrameRecord scratch;                                    // the frame being recorded
    FrameChanges changes;
    std::vector<PixelBox> areas;
    StagePicture picture;
    BasePlan base;
    StagePicture basePicture;  // the base's units over the background
    // The bottom unit over the background, for a base drawn anew (a piece of it moved)
    // to start from: on most screens the bottom unit is the background picture, the
    // costliest to draw and the last to change. Held only while that unit draws the same.
    StagePicture floorPicture;
    const player::DisplayObject* floorKey = nullptr;
    CoverPlan cover;
    StagePicture coverPicture;  // the cover's units over transparency
    FadingPictures fading;      // fills and strokes kept at full opacity, for drawing them faded
};

namespace {

// Scaled fonts held between draws (scaled_font_pins.hpp): every size and turn of every
// text a screen shows, many times over.
constexpr std::size_t kMostHeldFonts = 256;

// Kept pictures go no larger than cairo's images.
constexpr double kLargestPicture = 32767.0;

bool usable(double scale, double offsetX, double offsetY) {
    return scale > 0.0 && std::isfinite(scale) && std::isfinite(offsetX) && std::isfinite(offsetY);
}

// The device pixels of the stage, whole; nothing when they would make a larger picture
// than cairo can hold.
std::optional<PixelBox> stagePixels(const DeviceBox& stage) {
    const double left = std::floor(stage.left);
    const double top = std::floor(stage.top);
    const double right = std::ceil(stage.right);
    const double bottom = std::ceil(stage.bottom);
    const auto inRange = [](double v) { return v >= -kLargestPicture && v <= 2.0 * kLargestPicture; };
    if (!inRange(left) || !inRange(top) || !inRange(right) || !inRange(bottom) || !(right - left >= 1.0) ||
        !(bottom - top >= 1.0) || right - left > kLargestPicture || bottom - top > kLargestPicture) {
        return std::nullopt;
    }
    return PixelBox{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                    static_cast<int>(bottom - top)};
}

// The rows of the stage within `strip`.
DeviceBox stripOfStage(const DeviceBox& stage, const PixelBox& strip) {
    return {stage.left, std::max(stage.top, static_cast<double>(strip.y)), stage.right,
            std::min(stage.bottom, static_cast<double>(strip.bottom()))};
}

// Whether the picture of the stage is kept without alpha: an opaque background over
// whole pixels. A stage off the pixel grid leaves its edge pixels partly uncovered: the
// picture then holds that share as alpha, as a direct draw would leave it.
bool opaquePicture(const Painters& painters, const DeviceBox& stageBox, const PixelBox& pixels) {
    const bool wholePixels = stageBox.left == pixels.x && stageBox.top == pixels.y &&
                             stageBox.right == pixels.right() && stageBox.bottom == pixels.bottom();
    return painters.movie.background.a == 255 && wholePixels;
}

// The units [first, last) of the list within `clip`, over the background when
// `paintBackground`, straight onto cr.
void drawUnits(cairo_t* cr, Painters& painters, const FrameRecord& frame, const DeviceBox& clip,
               std::size_t first, std::size_t last, bool paintBackground) {
    cairo_save(cr);
    beginStage(cr, clip, painters, paintBackground);
    const ListHolder& holder = frame.holder();
    if (!holder.drawsNothing && first < last) {
        DeviceBox visible;
        cairo_clip_extents(cr, &visible.left, &visible.top, &visible.right, &visible.bottom);
        ListDrawing drawing(cr, painters, visible, clip);
        drawing.drawChildren(frame.unitStart(first), frame.unitStart(last), holder.matrix, holder.alpha);
    }
    cairo_restore(cr);
}

void drawList(cairo_t* cr, Painters& painters, const FrameRecord& frame, const DeviceBox& clip) {
    drawUnits(cr, painters, frame, clip, 0, frame.units().size(), true);
}

// What a picture drawn whole is made of: the rows of `under` when given, else the
// background when `background`, then the units [first, last) of the frame.
struct Layers {
    const StagePicture* under = nullptr;
    bool background = false;
    std::size_t first = 0;
    std::size_t last = 0;
};

// Draws the whole of `picture` (the stage's pixels) on the workers; false when cairo
// cannot, the picture then forgotten.
bool drawWhole(RendererParts& parts, StagePicture& picture, bool opaque, const FrameRecord& frame,
               const PixelBox& pixels, const DeviceBox& stageBox, const Layers& layers) {
    return picture.update(
        pixels, opaque, {pixels}, parts.workers, [&](cairo_t* onPicture, const PixelBox& strip, int worker) {
            if (layers.under != nullptr) {
                layers.under->paintInto(onPicture, strip, CAIRO_OPERATOR_SOURCE);
            }
            drawUnits(onPicture, *parts.workerPainters[worker], frame, stripOfStage(stageBox, strip),
                      layers.first, layers.last, layers.background);
        });
}

// The floor holds the bottom unit only while it draws the same: checked at every draw,
// since a unit can change and change back between two bases drawn anew.
void forgetFloorOnceItsUnitChanges(RendererParts& parts, const FrameRecord& frame) {
    if (frame.units().empty() || frame.units().front().key != parts.floorKey ||
        frame.units().front().steadyDraws == 0) {
        parts.floorKey = nullptr;
        parts.floorPicture.setAside();
    }
}

// Brings the floor up to date (the bottom unit over the background); false when it
// cannot be drawn.
bool keepFloor(RendererParts& parts, const FrameRecord& frame, const PixelBox& pixels,
               const DeviceBox& stageBox) {
    const player::DisplayObject* bottom = frame.units().front().key;
    if (parts.floorPicture.holds(pixels, true) && parts.floorKey == bottom) {
        return true;
    }
    parts.floorKey = nullptr;
    const bool drawn = drawWhole(parts, parts.floorPicture, true, frame, pixels, stageBox,
                                 {.background = true, .first = 0, .last = 1});
    if (drawn) {
        parts.floorKey = bottom;
    }
    return drawn;
}

// Brings the base picture up to date; returns the number of units it holds, 0 when
// there is none (a background that is not opaque, nothing settled yet, or cairo failing),
// and says in `drawn` whether it drew the base this frame.
std::size_t keepBase(RendererParts& parts, const FrameRecord& frame, const PixelBox& pixels,
                     const DeviceBox& stageBox, bool opaque, bool& drawn) {
    drawn = false;
    if (!opaque) {
        parts.basePicture.forget();
        parts.base.forget();
        parts.floorPicture.forget();
        return 0;
    }
    const BasePlan::Step step = parts.base.plan(frame, parts.changes, parts.basePicture.holds(pixels, true));
    if (parts.base.units() == 0) {
        // Nothing has settled yet (the first frames of a screen): a base of the background
        // alone would cost a fill and a copy of the stage and save nothing, so the bands
        // are drawn from the background up.
        parts.basePicture.setAside();
        return 0;
    }
    if (step.anew || step.drawFrom < step.drawTo) {
        // Drawn anew, the base starts from the floor.
        const bool fromFloor =
            step.anew && step.drawFrom == 0 && step.drawTo >= 1 && keepFloor(parts, frame, pixels, stageBox);
        const Layers layers = fromFloor ? Layers{&parts.floorPicture, false, 1, step.drawTo}
                                        : Layers{nullptr, step.anew, step.drawFrom, step.drawTo};
        drawn = drawWhole(parts, parts.basePicture, true, frame, pixels, stageBox, layers);
        if (!drawn) {
            parts.base.forget();
            return 0;
        }
    }
    return parts.base.units();
}

// Brings the cover picture up to date; returns the units it holds, an empty run at
// `baseUnits` when there is none. Only over a base: without one every band is drawn
// whole anyway. A cover to be drawn anew in the frame that drew the base waits for the
// next frame, so that no frame pays for two pictures of the whole stage at once (when
// a screen settles, both come due together).
CoverPlan::Run keepCover(RendererParts& parts, const FrameRecord& frame, const PixelBox& pixels,
                         const DeviceBox& stageBox, std::size_t baseUnits, bool baseDrawn) {
    CoverPlan::Run cover;
    if (parts.basePicture.holds(pixels, true)) {
        cover = parts.cover.plan(frame, parts.changes, parts.coverPicture.holds(pixels, false), baseUnits);
        if (cover.anew && baseDrawn) {
            parts.cover.forget();
            cover = {};
        }
        if (cover.anew && cover.first < cover.last) {
            const bool drawn = drawWhole(parts, parts.coverPicture, false, frame, pixels, stageBox,
                                         {.first = cover.first, .last = cover.last});
            if (!drawn) {
                parts.cover.forget();
                cover = {};
            }
        }
    }
    if (cover.first == cover.last) {
        parts.coverPicture.setAside();
        cover = {baseUnits, baseUnits, false};
    }
    return cover;
}

// Brings the kept pictures up to date and composites the stage's onto cr.
void drawKept(RendererParts& parts, cairo_t* cr, const FrameRecord& frame, const PixelBox& pixels,
              const DeviceBox& stageBox) {
    const bool opaque = opaquePicture(parts.painters(), stageBox, pixels);
    if (!parts.picture.holds(pixels, opaque)) {
        parts.changes.everything = true;
    }
    planRedraw(parts.changes, pixels, parts.areas);
    bool baseDrawn = false;
    const std::size_t baseUnits = keepBase(parts, frame, pixels, stageBox, opaque, baseDrawn);
    const CoverPlan::Run cover = keepCover(parts, frame, pixels, stageBox, baseUnits, baseDrawn);
    const bool withBase = parts.basePicture.holds(pixels, true);
    const std::size_t units = frame.units().size();
    const bool drawn = parts.picture.update(
        pixels, opaque, parts.areas, parts.workers,
        [&](cairo_t* onPicture, const PixelBox& strip, int worker) {
            Painters& painters = *parts.workerPainters[worker];
            const DeviceBox clip = stripOfStage(stageBox, strip);
            if (withBase) {
                parts.basePicture.paintInto(onPicture, strip, CAIRO_OPERATOR_SOURCE);
            }
            drawUnits(onPicture, painters, frame, clip, baseUnits, cover.first, !withBase);
            if (cover.first < cover.last) {
                parts.coverPicture.paintInto(onPicture, strip, CAIRO_OPERATOR_OVER);
            }
            drawUnits(onPicture, painters, frame, clip, cover.last, units, false);
        });
    if (!drawn) {
        drawList(cr, parts.painters(), frame, stageBox);
        return;
    }
    parts.picture.composite(cr);
}

}  // namespace

StageRenderer::StageRenderer(const player::MovieDef& movie, RenderOptions options)
    : parts_(std::make_unique<RendererParts>(movie, options)) {}

StageRenderer::~StageRenderer() = default;

void StageRenderer::prepare(double stageWidth, double stageHeight, double scale, double offsetX,
                            double offsetY) const {
    RendererParts& parts = *parts_;
    // Each worker draws with its own forms, which would otherwise be built in the first
    // frame that shows them, once a worker: all of them now, at once.
    parts.workers.run(parts.workerPainters.size(),
                      [&parts](std::size_t painters, int) { parts.workerPainters[painters]->buildAhead(); });
    if (!usable(scale, offsetX, offsetY) || !parts.options.keepPictures) {
        return;
    }
    const DeviceBox stageBox{offsetX, offsetY, offsetX + stageWidth * scale, offsetY + stageHeight * scale};
    const std::optional<PixelBox> pixels = stagePixels(stageBox);
    if (!pixels) {
        return;
    }
    const bool opaque = opaquePicture(parts.painters(), stageBox, *pixels);
    // A picture that cannot be made now is tried again by the draw that needs it.
    parts.picture.prepare(*pixels, opaque);
    if (opaque) {
        // The base and the cover are made as soon as anything on a screen settles: in the
        // intro, half a second in, while it moves.
        parts.basePicture.prepare(*pixels, true);
        parts.floorPicture.prepare(*pixels, true);
        parts.coverPicture.prepare(*pixels, false);
    }
    parts.fading.prepare(*pixels);
}

bool StageRenderer::drawsAsLastTime(const player::Stage& stage, double scale, double offsetX,
                                    double offsetY) const {
    RendererParts& parts = *parts_;
    if (!usable(scale, offsetX, offsetY) || !parts.options.keepPictures) {
        return false;
    }
    parts.scratch.record(stage, {scale, offsetX, offsetY, stage.stageWidth(), stage.stageHeight()},
                         parts.painters());
    compareFrames(parts.scratch, parts.drawn, parts.changes);
    return parts.changes.none();
}

void StageRenderer::draw(cairo_t* cr, const player::Stage& stage, double scale, double offsetX,
                         double offsetY) const {
    if (cr == nullptr || cairo_status(cr) != CAIRO_STATUS_SUCCESS || !usable(scale, offsetX, offsetY)) {
        return;
    }
    RendererParts& parts = *parts_;
    parts.painters().fonts.pins().trim(kMostHeldFonts);  // no worker draws now
    parts.scratch.record(stage, {scale, offsetX, offsetY, stage.stageWidth(), stage.stageHeight()},
                         parts.painters());
    compareFrames(parts.scratch, parts.drawn, parts.changes);
    std::swap(parts.scratch, parts.drawn);
    const FrameRecord& frame = parts.drawn;
    forgetFloorOnceItsUnitChanges(parts, frame);

    const DeviceBox stageBox = stageArea(stage, frame.toDevice());
    const std::optional<PixelBox> pixels = stagePixels(stageBox);
    if (!parts.options.keepPictures || !pixels) {
        parts.picture.forget();
        parts.fading.forget();
        drawList(cr, parts.painters(), frame, stageBox);
        return;
    }
    parts.fading.beginDraw(*pixels);
    drawKept(parts, cr, frame, *pixels, stageBox);
    parts.fading.endDraw();
}

}  // namespace render
