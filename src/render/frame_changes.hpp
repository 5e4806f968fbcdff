#pragma once
// First step of a draw: what changed since the last frame drawn.
//
// The list is cut into units (a child of the container that holds the list, or a mask
// with the siblings it masks), each known by its first object. Each frame records, for
// every unit, the drawing state of each object in it and of everything inside it
// (definition, depth, matrix, alpha, visibility, clip depth, the look a button shows,
// the text a field holds) and the box of device pixels where it may draw on the stage.
// A unit that draws nothing on the stage (hidden, transparent or wholly outside it)
// records as empty, so that what it does off the picture changes nothing.
//
// Two frames are compared unit by unit, matched by their first object, never by their
// place in the list: placing or removing one object leaves every other unit unchanged.
// Where a unit is new, gone or records differently, the picture may change within its
// box of the frame before and its box now; nowhere else, since every object is drawn
// OVER what lies below it and only within its box. The whole picture may change when
// the frame itself differs: the scale, the offsets, the stage's size, or the placement
// of the containers that hold the list.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "list_drawing.hpp"
#include "player/stage.hpp"

namespace render {

// The settings a frame is drawn with.
struct FrameKey {
    double scale = 0.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double stageWidth = 0.0;
    double stageHeight = 0.0;

    friend bool operator==(const FrameKey&, const FrameKey&) = default;
};

// One object's share of a unit's record.
struct DrawnState {
    const void* object = nullptr;
    const void* definition = nullptr;  // a leaf's definition, or the look a button shows
    int depth = 0;
    int clipDepth = -1;
    std::size_t children = 0;
    double matrix[6] = {};
    double alpha = 0.0;
    bool visible = false;
    std::uint32_t firstText = 0;  // a field's paragraphs, in the record's text pool
    std::uint32_t textCount = 0;

    friend bool operator==(const DrawnState&, const DrawnState&) = default;
};

// Where a frame's picture may differ from the one before.
struct FrameChanges {
    bool everything = false;
    std::vector<DeviceBox> areas;  // when not everything

    bool none() const { return !everything && areas.empty(); }
};

struct UnitRecord {
    const player::DisplayObject* key = nullptr;  // its first object: compared, never followed
    ChildIterator first;                         // its place in the list, only while the list is as recorded
    int steadyDraws = 0;  // draws in a row, this one included, that it has drawn the same
    std::size_t firstState = 0;
    std::size_t stateCount = 0;
    std::optional<DeviceBox> box;  // within the stage; nothing when it draws nothing there
};

// A frame as it would draw. Reused from frame to frame, so that recording costs no
// allocation once the pools have grown.
class FrameRecord {
  public:
    // Records the stage as it stands, drawn with `key`. The painters measure the boxes.
    void record(const player::Stage& stage, const FrameKey& key, Painters& painters);

    const FrameKey& key() const { return key_; }
    // Where unit `index` starts in the list, or the list's end past the last unit; only
    // while the list is as recorded.
    ChildIterator unitStart(std::size_t index) const;
    bool recorded() const { return recorded_; }
    const ListHolder& holder() const { return holder_; }
    const std::vector<UnitRecord>& units() const { return units_; }
    // The index of the unit that starts with `key`, if there is one.
    std::optional<std::size_t> indexOf(const player::DisplayObject* key) const;
    // The device transform of the stage.
    const cairo_matrix_t& toDevice() const { return toDevice_; }

  private:
    friend void compareFrames(FrameRecord& now, const FrameRecord& before, FrameChanges& changes);

    void recordState(const player::DisplayObject* object, int depth);
    bool sameUnit(const UnitRecord& unit, const FrameRecord& before, const UnitRecord& beforeUnit) const;

    bool recorded_ = false;
    FrameKey key_;
    cairo_matrix_t toDevice_{};
    ListHolder holder_;
    std::vector<DrawnState> holders_;
    std::vector<DrawnState> states_;
    std::vector<UnitRecord> units_;
    std::unordered_map<const player::DisplayObject*, std::size_t> unitOf_;  // by key
    std::vector<std::string> texts_;  // grown only, so that equal texts cost no allocation
    std::size_t textsUsed_ = 0;
};

// Compares `now` with `before` into `changes` and counts how long each unit of `now`
// has stayed the same; everything changes when either was never recorded.
void compareFrames(FrameRecord& now, const FrameRecord& before, FrameChanges& changes);

}  // namespace render
