/*
 * Records each frame as the drawing state of every unit of the list, and compares two such records
 * to find the device boxes where the picture may differ. record finds the container that holds the
 * list and cuts its children into units. It measures each unit's shown box and clips it to the
 * stage. For a unit that shows, it flattens the state of every object in it into states_, with
 * field texts kept in a reused string pool. compareFrames matches units by their first object
 * through unitOf_, collects the boxes of units that differ, are new or are gone, and counts each
 * unit's steady draws.
 */
#include "frame_changes.hpp"

#include <algorithm>

#include "player/shape.hpp"
#include "player/simple_button.hpp"
#include "player/text_field.hpp"

namespace render {

namespace {

// Leaves compare by the address of their definition, and a button by the state it shows, so a new
// look counts as a change. Containers give null; their children are recorded as states of their
// own.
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
    // An absent clip depth is stored as -1, so that the defaulted == can compare it.
    state.clipDepth = object.clipDepth().value_or(-1);
    const player::Matrix m = object.matrix();
    // Copied into a plain array, which the defaulted == compares element by element.
    const double matrix[6] = {m.a, m.b, m.c, m.d, m.tx, m.ty};
    std::copy(std::begin(matrix), std::end(matrix), std::begin(state.matrix));
    state.alpha = object.alpha();
    state.visible = object.visible();
    return state;
}

// Far longer than anything waits for.
constexpr int kLongSteady = 1 << 20;

// The overlap of the two boxes, or nothing when they do not meet; e.g. box (-10, 0, 50, 40) within
// stage (0, 0, 100, 100) gives (0, 0, 50, 40).
std::optional<DeviceBox> within(const DeviceBox& box, const DeviceBox& area) {
    if (!box.meets(area)) {
        return std::nullopt;
    }
    return DeviceBox{std::max(box.left, area.left), std::max(box.top, area.top),
                     std::min(box.right, area.right), std::min(box.bottom, area.bottom)};
}

}  // namespace

void FrameRecord::record(const player::Stage& stage, const FrameKey& key, Painters& painters) {
    recorded_ = true;
    key_ = key;
    // Scale, then offset: with scale 2 and offsets (10, 0), stage point (5, 5) maps to device (20,
    // 10).
    cairo_matrix_init(&toDevice_, key.scale, 0.0, 0.0, key.scale, key.offsetX, key.offsetY);
    holders_.clear();
    states_.clear();
    units_.clear();
    unitOf_.clear();
    // texts_ is only rewound, not cleared, so its strings keep their capacity for the next frame.
    textsUsed_ = 0;
    // Every container on the way to the list is recorded, so that compareFrames redraws everything
    // when their placement changes.
    holder_ = findListHolder(stage, toDevice_, [this](const player::DisplayObjectContainer& container) {
        holders_.push_back(stateOf(container, container.depth()));
    });
    if (holder_.drawsNothing) {
        return;
    }
    const DeviceBox stageBox = stageArea(stage, toDevice_);
    ListDrawing measure(nullptr, painters, {});  // only measures: never draws, needs no context
    const auto& children = holder_.container->children();
    for (ChildIterator it = children.begin(); it != children.end();) {
        UnitRecord unit;
        unit.key = it->second.get();
        const ChildIterator first = it;
        unit.first = it;
        ++it;
        // A mask takes every following child whose depth is at most its clip depth. E.g. a mask at
        // depth 3 with clip depth 6 takes the children at depths 4, 5 and 6, and the next unit
        // starts at depth 7.
        if (unit.key != nullptr && unit.key->clipDepth()) {
            while (it != children.end() && it->first <= *unit.key->clipDepth()) {
                ++it;
            }
        }
        unit.firstState = states_.size();
        // A unit with no shown box, or none on the stage, keeps an empty box and records no
        // states. Its off-stage changes therefore compare equal.
        if (const std::optional<DeviceBox> shown = measure.shownBox(first, it, holder_.matrix)) {
            unit.box = within(*shown, stageBox);
        }
        for (ChildIterator object = first; unit.box && object != it; ++object) {
            recordState(object->second.get(), object->first);
        }
        unit.stateCount = states_.size() - unit.firstState;
        // A unit with a null key is not indexed, so it is never matched and counts as new in one
        // frame and gone in the next.
        if (unit.key != nullptr) {
            unitOf_.emplace(unit.key, units_.size());
        }
        units_.push_back(unit);
    }
}

void FrameRecord::recordState(const player::DisplayObject* object, int depth) {
    if (object == nullptr) {
        states_.push_back(DrawnState{.depth = depth});
        return;
    }
    DrawnState state = stateOf(*object, depth);
    // The paragraphs are assigned into pooled strings, which reuses their memory from earlier
    // frames.
    if (const auto* field = dynamic_cast<const player::TextField*>(object)) {
        state.firstText = static_cast<std::uint32_t>(textsUsed_);
        for (const player::Paragraph& paragraph : field->paragraphs()) {
            if (textsUsed_ == texts_.size()) {
                texts_.emplace_back();
            }
            texts_[textsUsed_++].assign(paragraph.text);
        }
        state.textCount = static_cast<std::uint32_t>(textsUsed_ - state.firstText);
    }
    const auto* container = dynamic_cast<const player::DisplayObjectContainer*>(object);
    if (container != nullptr) {
        state.children = container->children().size();
    }
    states_.push_back(state);
    if (container != nullptr) {
        for (const auto& [childDepth, child] : container->children()) {
            recordState(child.get(), childDepth);
        }
    } else if (const auto* button = dynamic_cast<const player::SimpleButton*>(object)) {
        // The shown state is recorded as a child at depth 0, so that what inside it changes is
        // compared too.
        recordState(&button->shownState(), 0);
    }
}

bool FrameRecord::sameUnit(const UnitRecord& unit, const FrameRecord& before,
                           const UnitRecord& beforeUnit) const {
    if (unit.stateCount != beforeUnit.stateCount) {
        return false;
    }
    for (std::size_t i = 0; i < unit.stateCount; ++i) {
        const DrawnState& now = states_[unit.firstState + i];
        const DrawnState& then = before.states_[beforeUnit.firstState + i];
        if (!(now == then)) {
            return false;
        }
        // Texts are compared by content, since firstText is only a position in each record's own
        // pool.
        for (std::uint32_t text = 0; text < now.textCount; ++text) {
            if (texts_[now.firstText + text] != before.texts_[then.firstText + text]) {
                return false;
            }
        }
    }
    return true;
}

std::optional<std::size_t> FrameRecord::indexOf(const player::DisplayObject* key) const {
    const auto found = unitOf_.find(key);
    return found != unitOf_.end() ? std::optional<std::size_t>(found->second) : std::nullopt;
}

ChildIterator FrameRecord::unitStart(std::size_t index) const {
    return index < units_.size() ? units_[index].first : holder_.container->children().end();
}

void compareFrames(FrameRecord& now, const FrameRecord& before, FrameChanges& changes) {
    changes.areas.clear();
    // Any of these differences can move every unit on the device, so the whole picture is redrawn.
    changes.everything = !now.recorded_ || !before.recorded_ || !(now.key_ == before.key_) ||
                         now.holders_ != before.holders_ ||
                         now.holder_.drawsNothing != before.holder_.drawsNothing;
    if (changes.everything) {
        for (UnitRecord& unit : now.units_) {
            unit.steadyDraws = 0;
        }
        return;
    }
    std::size_t matched = 0;
    for (UnitRecord& unit : now.units_) {
        unit.steadyDraws = 0;
        const auto found = unit.key != nullptr ? before.unitOf_.find(unit.key) : before.unitOf_.end();
        if (found == before.unitOf_.end()) {
            if (unit.box) {
                changes.areas.push_back(*unit.box);
            }
            continue;
        }
        ++matched;
        const UnitRecord& beforeUnit = before.units_[found->second];
        if (now.sameUnit(unit, before, beforeUnit)) {
            // Capped by kLongSteady, so the count cannot overflow however long the unit stays the
            // same.
            unit.steadyDraws = std::min(beforeUnit.steadyDraws + 1, kLongSteady);
        } else {
            // Both boxes are added, because a unit that moved leaves its old area and covers a new
            // one.
            for (const std::optional<DeviceBox>& box : {unit.box, beforeUnit.box}) {
                if (box) {
                    changes.areas.push_back(*box);
                }
            }
        }
    }
    // When every indexed earlier unit was matched, the scan for gone units below is skipped.
    if (matched == before.unitOf_.size()) {
        return;
    }
    for (const UnitRecord& gone : before.units_) {
        // Earlier units with a null key were never matched, so their boxes always count as
        // changed.
        if (gone.box && (gone.key == nullptr || !now.unitOf_.contains(gone.key))) {
            changes.areas.push_back(*gone.box);
        }
    }
}

}  // namespace render
