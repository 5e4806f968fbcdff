/*
 * Records each frame's display list as runs of object states, one run per unit, and decides from
 * frame to frame which runs of units are steady enough to be kept as pictures. begin() moves the
 * last frame into previous_ and starts afresh; addHolder() and addUnit() then record, walking each
 * unit's objects depth-first. plan() compares every unit with the frame before, updates each
 * unit's count of unchanged frames and its wait, and lays out the bands, carrying over a band
 * whose picture still holds. prepare() gives a band a cleared surface of its box's size, taken
 * from the band itself, from the spares left by dropped bands, or from cairo. beginComparison()
 * and matchesLastFrame() record into a third frame, so a frame can be checked against the planned
 * one without touching the counts or the bands.
 */
#include "layer_cache.hpp"

#include <algorithm>
#include <utility>

#include "player/display_object_container.hpp"
#include "player/shape.hpp"
#include "player/simple_button.hpp"
#include "player/text_field.hpp"

namespace render {

namespace {

// How long a unit must have stayed the same before it joins the kept picture, so that
// something that changes every other frame does not have the picture redrawn each time.
constexpr int kFramesBeforeKeeping = 2;
// A kept unit that changes costs the pictures of its band twice: once when the band is cut
// around it and once when it joins again. A unit that does so waits twice as long before
// it joins the next time, up to this many frames: the arrows a thumb keeps pressing and a
// counter that ticks every second soon stay out of the kept pictures, and are drawn on
// their own, which costs far less than redrawing the trees and cones above the car.
constexpr int kLongestWait = 240;
// Each band costs a picture's memory and a composite per frame.
constexpr std::size_t kMostBands = 4;

// The identity of what a leaf draws, compared from frame to frame: the address of its definition,
// or, for a button, the address of the object its state shows. Containers and any other kind give
// null, because their contents get records of their own.
const void* definitionOf(const player::DisplayObject& object) {
    if (const auto* shape = dynamic_cast<const player::Shape*>(&object)) {
        return &shape->definition();
    }
    if (const auto* bitmap = dynamic_cast<const player::Bitmap*>(&object)) {
        return &bitmap->definition();
    }
    if (const auto* text = dynamic_cast<const player::StaticText*>(&object)) {
        return &text->definition();
    }
    if (const auto* field = dynamic_cast<const player::TextField*>(&object)) {
        return &field->definition();
    }
    if (const auto* button = dynamic_cast<const player::SimpleButton*>(&object)) {
        return &button->shownState();
    }
    return nullptr;
}

// One object's record without its texts or child count, which record() adds. No clip depth records
// as -1, and the matrix is kept as the six numbers a, b, c, d, tx, ty so that the defaulted
// equality compares them.
DrawnState stateOf(const player::DisplayObject& object, int depth) {
    DrawnState state;
    state.object = &object;
    state.definition = definitionOf(object);
    state.depth = depth;
    state.clipDepth = object.clipDepth().value_or(-1);
    const player::Matrix m = object.matrix();
    const double matrix[6] = {m.a, m.b, m.c, m.d, m.tx, m.ty};
    std::copy(std::begin(matrix), std::end(matrix), std::begin(state.matrix));
    state.alpha = object.alpha();
    state.visible = object.visible();
    return state;
}

}  // namespace

// Empties the frame for reuse but keeps the strings of its text pool, whose storage later
// assignments reuse; setting textsUsed to 0 marks them all free.
void LayerCache::clear(Frame& frame, const FrameKey& key) {
    frame.key = key;
    frame.holders.clear();
    frame.records.clear();
    frame.units.clear();
    frame.textsUsed = 0;
}

void LayerCache::begin(const FrameKey& key) {
    // After the first plan, the frame recorded last becomes previous_, and the older frame's
    // storage is recorded into. Before any plan there is no previous frame, so nothing is swapped.
    if (hasPrevious_) {
        std::swap(current_, previous_);
    }
    clear(current_, key);
    recording_ = &current_;
}

void LayerCache::beginComparison(const FrameKey& key) {
    clear(comparison_, key);
    recording_ = &comparison_;
}

// This needs a plan to have run and the comparison frame to be the one being recorded. Texts are
// compared through each frame's own pool.
bool LayerCache::matchesLastFrame() const {
    if (!hasPrevious_ || recording_ != &comparison_ || !(comparison_.key == current_.key) ||
        comparison_.holders != current_.holders || comparison_.units.size() != current_.units.size()) {
        return false;
    }
    for (std::size_t unit = 0; unit < current_.units.size(); ++unit) {
        if (!sameUnit(comparison_, current_, unit)) {
            return false;
        }
    }
    return true;
}

void LayerCache::addHolder(const player::DisplayObject& holder) {
    recording_->holders.push_back(stateOf(holder, holder.depth()));
}

void LayerCache::addUnit(ChildIterator first, ChildIterator last, bool drawsOnStage) {
    // A unit's records are the span this call appends. A unit that does not draw on the stage gets
    // an empty span, so it compares equal whatever its objects do.
    Unit unit{first, last, recording_->records.size(), 0};
    for (ChildIterator it = first; drawsOnStage && it != last; ++it) {
        record(it->second.get(), it->first);
    }
    unit.recordCount = recording_->records.size() - unit.firstRecord;
    recording_->units.push_back(unit);
}

void LayerCache::record(const player::DisplayObject* object, int depth) {
    Frame& frame = *recording_;
    // An empty slot keeps only its depth, so that a child appearing there later changes the
    // record.
    if (object == nullptr) {
        frame.records.push_back(DrawnState{.depth = depth});
        return;
    }
    DrawnState state = stateOf(*object, depth);
    // Each paragraph's text goes into the frame's pool, reusing a string left from an earlier
    // frame where there is one. The record keeps where its paragraphs start and how many there
    // are.
    if (const auto* field = dynamic_cast<const player::TextField*>(object)) {
        state.firstText = static_cast<std::uint32_t>(frame.textsUsed);
        for (const player::Paragraph& paragraph : field->paragraphs()) {
            if (frame.textsUsed == frame.texts.size()) {
                frame.texts.emplace_back();
            }
            frame.texts[frame.textsUsed++].assign(paragraph.text);
        }
        state.textCount = static_cast<std::uint32_t>(frame.textsUsed - state.firstText);
    }
    // A container's child count is part of its record, so the same flat depth-first sequence of
    // records cannot come from two differently shaped trees.
    const auto* container = dynamic_cast<const player::DisplayObjectContainer*>(object);
    if (container != nullptr) {
        state.children = container->children().size();
    }
    frame.records.push_back(state);
    // Children follow their container depth-first, and a button's shown state follows the button
    // at depth 0.
    if (container != nullptr) {
        for (const auto& [childDepth, child] : container->children()) {
            record(child.get(), childDepth);
        }
    } else if (const auto* button = dynamic_cast<const player::SimpleButton*>(object)) {
        record(&button->shownState(), 0);
    }
}

bool LayerCache::sameState(const Frame& now, const DrawnState& nowState, const Frame& before,
                           const DrawnState& beforeState) {
    // Equal records also have equal text counts. Each paragraph is then compared by its text,
    // since the records hold only positions in their own frame's pool.
    if (!(nowState == beforeState)) {
        return false;
    }
    for (std::uint32_t i = 0; i < nowState.textCount; ++i) {
        if (now.texts[nowState.firstText + i] != before.texts[beforeState.firstText + i]) {
            return false;
        }
    }
    return true;
}

bool LayerCache::sameUnit(const Frame& now, const Frame& before, std::size_t unit) {
    // A unit that the frame before did not have is new, and counts as changed.
    if (unit >= before.units.size()) {
        return false;
    }
    const Unit& nowUnit = now.units[unit];
    const Unit& beforeUnit = before.units[unit];
    if (nowUnit.recordCount != beforeUnit.recordCount) {
        return false;
    }
    for (std::size_t i = 0; i < nowUnit.recordCount; ++i) {
        if (!sameState(now, now.records[nowUnit.firstRecord + i], before,
                       before.records[beforeUnit.firstRecord + i])) {
            return false;
        }
    }
    return true;
}

void LayerCache::plan(bool opaqueBackground) {
    // The scale, offsets, stage size and the holders' placement must all match, or every unit
    // counts as changed this frame.
    const bool sameFrame =
        hasPrevious_ && current_.key == previous_.key && current_.holders == previous_.holders;
    hasPrevious_ = true;
    const std::size_t units = current_.units.size();
    // Units new to the list start unchanged for 0 frames with the shortest wait. When the list
    // shrinks, the counts of units past its end are dropped.
    unchangedFor_.resize(units, 0);
    framesToWait_.resize(units, kFramesBeforeKeeping);
    for (std::size_t unit = 0; unit < units; ++unit) {
        int& unchanged = unchangedFor_[unit];
        int& wait = framesToWait_[unit];
        if (sameFrame && sameUnit(current_, previous_, unit)) {
            // The count stops at kLongestWait, so it cannot grow without end yet still reaches the
            // longest wait.
            unchanged = std::min(unchanged + 1, kLongestWait);
        } else {
            // A unit that was kept (unchanged for at least its wait) and now changes doubles its
            // wait: 2, 4, 8 and so on to 128, then 240 rather than 256. A change of the whole
            // frame resets the counts but is not held against any unit's wait.
            if (sameFrame && unchanged >= wait) {
                wait = std::min(wait * 2, kLongestWait);
            }
            unchanged = 0;
        }
    }
    // Every wait is at least 2, so a kept unit always matched the frame before.
    const auto kept = [this](std::size_t unit) { return unchangedFor_[unit] >= framesToWait_[unit]; };

    std::vector<Band> before = std::move(bands_);
    bands_.clear();
    std::size_t unit = 0;
    // Each run of consecutive kept units becomes a band, up to kMostBands bands; kept units after
    // the last band are drawn directly. For example, kept flags 1 1 0 1 give bands over units 0 to
    // 1 and over unit 3.
    while (unit < units && bands_.size() < kMostBands) {
        if (!kept(unit)) {
            ++unit;
            continue;
        }
        const std::size_t first = unit;
        while (unit < units && kept(unit)) {
            ++unit;
        }
        Band band;
        band.firstUnit = first;
        band.unitCount = unit - first;
        // Only a band that starts at the first unit lies directly on the background, so only that
        // band may hold the background.
        band.opaqueBase = first == 0 && opaqueBackground;
        // A band kept last frame over the same units, all of them unchanged since, still holds.
        const auto old = std::find_if(before.begin(), before.end(), [&band](const Band& candidate) {
            return candidate.usable && candidate.firstUnit == band.firstUnit &&
                   candidate.unitCount == band.unitCount && candidate.opaqueBase == band.opaqueBase;
        });
        if (sameFrame && old != before.end()) {
            band = std::move(*old);
            band.needsDrawing = false;
        } else {
            // A new band has no picture yet; prepare() gives it a surface and the caller draws it.
            band.needsDrawing = true;
        }
        bands_.push_back(std::move(band));
    }
    // Surfaces left in the old bands become spares, which prepare() may reuse for a band of the
    // same size and format.
    for (Band& old : before) {
        if (old.surface) {
            spareSurfaces_.push_back(std::move(old.surface));
        }
    }
    // Only the kMostBands spares added last are kept; the oldest ones are freed.
    if (spareSurfaces_.size() > kMostBands) {
        spareSurfaces_.erase(spareSurfaces_.begin(),
                             spareSurfaces_.end() - static_cast<std::ptrdiff_t>(kMostBands));
    }
}

bool LayerCache::prepare(Band& band, const PixelBox& box) {
    // The band stays unusable until its picture has been drawn into this surface.
    band.usable = false;
    band.box = box;
    // The bottom band over an opaque background needs no alpha channel.
    const cairo_format_t format = band.opaqueBase ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    const auto fits = [&](const CairoSurface& surface) {
        return surface && cairo_image_surface_get_format(surface.get()) == format &&
               cairo_image_surface_get_width(surface.get()) == box.width &&
               cairo_image_surface_get_height(surface.get()) == box.height;
    };
    // A surface is reused only when its format, width and height all match. Failing that, a
    // matching spare is taken, and only then is a new surface made.
    if (!fits(band.surface)) {
        const auto spare = std::find_if(spareSurfaces_.begin(), spareSurfaces_.end(), fits);
        if (spare != spareSurfaces_.end()) {
            band.surface = std::move(*spare);
            spareSurfaces_.erase(spare);
        } else {
            band.surface.reset(cairo_image_surface_create(format, box.width, box.height));
        }
    }
    // cairo reports a failed creation through the surface's status rather than a null pointer; the
    // band is then left without a surface.
    if (cairo_surface_status(band.surface.get()) != CAIRO_STATUS_SUCCESS) {
        band.surface.reset();
        return false;
    }
    CairoContext cr(cairo_create(band.surface.get()));
    // A reused surface still holds its last picture, so it is cleared first, to transparent (or to
    // black for RGB24).
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr.get());
    band.picture.reset(cairo_pattern_create_for_surface(band.surface.get()));
    cairo_matrix_t toPicture;
    // The pattern's matrix maps device space to surface space. With box.x 100 and box.y 40, device
    // pixel (100, 40) reads the surface's pixel (0, 0).
    cairo_matrix_init_translate(&toPicture, -box.x, -box.y);
    cairo_pattern_set_matrix(band.picture.get(), &toPicture);
    // The offset is in whole pixels, so nearest sampling copies the picture pixel for pixel.
    cairo_pattern_set_filter(band.picture.get(), CAIRO_FILTER_NEAREST);
    return true;
}

}  // namespace render
