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

void LayerCache::begin(const FrameKey& key) {
    if (hasPrevious_) {
        std::swap(current_, previous_);
    }
    current_.key = key;
    current_.holders.clear();
    current_.records.clear();
    current_.units.clear();
    current_.textsUsed = 0;
}

void LayerCache::addHolder(const player::DisplayObject& holder) {
    current_.holders.push_back(stateOf(holder, holder.depth()));
}

void LayerCache::addUnit(ChildIterator first, ChildIterator last) {
    Unit unit{first, last, current_.records.size(), 0};
    for (ChildIterator it = first; it != last; ++it) {
        record(it->second.get(), it->first);
    }
    unit.recordCount = current_.records.size() - unit.firstRecord;
    current_.units.push_back(unit);
}

void LayerCache::record(const player::DisplayObject* object, int depth) {
    if (object == nullptr) {
        current_.records.push_back(DrawnState{.depth = depth});
        return;
    }
    DrawnState state = stateOf(*object, depth);
    if (const auto* field = dynamic_cast<const player::TextField*>(object)) {
        state.firstText = static_cast<std::uint32_t>(current_.textsUsed);
        for (const player::Paragraph& paragraph : field->paragraphs()) {
            if (current_.textsUsed == current_.texts.size()) {
                current_.texts.emplace_back();
            }
            current_.texts[current_.textsUsed++].assign(paragraph.text);
        }
        state.textCount = static_cast<std::uint32_t>(current_.textsUsed - state.firstText);
    }
    const auto* container = dynamic_cast<const player::DisplayObjectContainer*>(object);
    if (container != nullptr) {
        state.children = container->children().size();
    }
    current_.records.push_back(state);
    if (container != nullptr) {
        for (const auto& [childDepth, child] : container->children()) {
            record(child.get(), childDepth);
        }
    } else if (const auto* button = dynamic_cast<const player::SimpleButton*>(object)) {
        record(&button->shownState(), 0);
    }
}

bool LayerCache::sameState(const DrawnState& now, const DrawnState& before) const {
    if (!(now == before)) {
        return false;
    }
    for (std::uint32_t i = 0; i < now.textCount; ++i) {
        if (current_.texts[now.firstText + i] != previous_.texts[before.firstText + i]) {
            return false;
        }
    }
    return true;
}

bool LayerCache::sameUnit(std::size_t unit) const {
    if (unit >= previous_.units.size()) {
        return false;
    }
    const Unit& now = current_.units[unit];
    const Unit& before = previous_.units[unit];
    if (now.recordCount != before.recordCount) {
        return false;
    }
    for (std::size_t i = 0; i < now.recordCount; ++i) {
        if (!sameState(current_.records[now.firstRecord + i], previous_.records[before.firstRecord + i])) {
            return false;
        }
    }
    return true;
}

LayerCache::Plan LayerCache::plan(bool canKeep) {
    const bool sameFrame =
        hasPrevious_ && current_.key == previous_.key && current_.holders == previous_.holders;
    hasPrevious_ = true;
    const std::size_t units = current_.units.size();
    unchangedFor_.resize(units, 0);
    bool keptStillHolds = sameFrame && canKeep && kept_ <= units;
    for (std::size_t unit = 0; unit < units; ++unit) {
        if (sameFrame && sameUnit(unit)) {
            unchangedFor_[unit] = std::min(unchangedFor_[unit] + 1, kFramesBeforeKeeping);
        } else {
            unchangedFor_[unit] = 0;
            keptStillHolds = keptStillHolds && unit >= kept_;
        }
    }
    if (!keptStillHolds) {
        kept_ = 0;
    }
    if (!canKeep) {
        return {};
    }
    std::size_t settled = 0;
    while (settled < units && unchangedFor_[settled] >= kFramesBeforeKeeping) {
        ++settled;
    }
    if (settled > kept_) {
        kept_ = settled;
        return {kept_, true};
    }
    return {kept_, false};
}

cairo_surface_t* LayerCache::surface(int originX, int originY, int width, int height) {
    if (!surface_ || cairo_image_surface_get_width(surface_.get()) != width ||
        cairo_image_surface_get_height(surface_.get()) != height) {
        surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
        if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) {
            surface_.reset();
            kept_ = 0;
            return nullptr;
        }
    }
    picture_.reset(cairo_pattern_create_for_surface(surface_.get()));
    cairo_matrix_t toPicture;
    cairo_matrix_init_translate(&toPicture, -originX, -originY);
    cairo_pattern_set_matrix(picture_.get(), &toPicture);
    cairo_pattern_set_filter(picture_.get(), CAIRO_FILTER_NEAREST);
    return surface_.get();
}

}  // namespace render
