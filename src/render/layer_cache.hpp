#pragma once
// Most of a display list stays the same from frame to frame while a few objects change
// (on the game screen the clock turns, the counter counts and the car drives between
// the unchanging track below them and the cones, trees and arrow pad above them). The
// pictures of the unchanging runs are kept and composited in; only the rest is drawn.
//
// The list is cut into units (a child, or a mask with the siblings it masks). Each
// frame every unit's drawing state is recorded: each object in it and everything
// inside it, with its definition, depth, matrix, alpha, visibility, clip depth, the
// look its button shows and the text its field holds. A run of units that has recorded
// the same for a few frames becomes a band with a kept picture, used for as long as
// every unit in it records exactly as when it was drawn and the frame (scale, offsets,
// stage size, the placement of the objects that hold the list) stays the same. A unit
// that changes again after it was kept waits longer before it is kept the next time.
//
// The band at the bottom, over an opaque background, is kept opaque with the
// background in it and copied in. Any other band is kept as premultiplied colour over
// transparency, no larger than what it draws, and composited OVER what lies below;
// as every object is drawn OVER, that gives the same picture (to within rounding).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cairo_handles.hpp"
#include "player/display_object.hpp"

namespace render {

using ChildIterator = std::map<int, player::DisplayObjectPtr>::const_iterator;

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

struct FrameKey {
    double scale = 0.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double stageWidth = 0.0;
    double stageHeight = 0.0;

    friend bool operator==(const FrameKey&, const FrameKey&) = default;
};

// Device pixels a kept picture covers.
struct PixelBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct Band {
    std::size_t firstUnit = 0;
    std::size_t unitCount = 0;
    bool opaqueBase = false;    // the bottom band, background included
    bool needsDrawing = false;  // new this frame: its picture is to be drawn
    bool usable = false;        // its picture is drawn and may be composited
    PixelBox box;
    CairoSurface surface;
    CairoPattern picture;  // the surface as a source in device space
};

class LayerCache {
  public:
    // Starts recording a frame.
    void begin(const FrameKey& key);
    // Starts recording a frame only to compare it with the last one recorded by begin()
    // (matchesLastFrame); the kept pictures and the frame they follow stay as they are.
    void beginComparison(const FrameKey& key);
    // Whether the frame recorded since beginComparison() records exactly as the last
    // frame recorded by begin() and planned; false when there is none.
    bool matchesLastFrame() const;
    // An object that holds the whole list (the stage, the main timeline): only its own
    // placement is recorded.
    void addHolder(const player::DisplayObject& holder);
    // A unit that draws nothing on the stage (hidden, transparent or wholly outside it)
    // records as empty, so that what it does off the picture never costs a kept one.
    void addUnit(ChildIterator first, ChildIterator last, bool drawsOnStage);

    // Compares the frame with the one before and lays out this frame's bands; call once
    // per frame, after recording. With `opaqueBackground` false no band holds the
    // background.
    void plan(bool opaqueBackground);

    std::size_t unitCount() const { return current_.units.size(); }
    ChildIterator unitStart(std::size_t unit) const { return current_.units[unit].first; }
    ChildIterator unitEnd(std::size_t unit) const { return current_.units[unit].last; }
    std::vector<Band>& bands() { return bands_; }

    // Makes (or reuses) the band's surface for `box`, cleared; false when cairo cannot
    // make it, and the band stays unusable.
    bool prepare(Band& band, const PixelBox& box);

  private:
    struct Unit {
        ChildIterator first;
        ChildIterator last;
        std::size_t firstRecord = 0;
        std::size_t recordCount = 0;
    };
    struct Frame {
        FrameKey key;
        std::vector<DrawnState> holders;
        std::vector<DrawnState> records;
        std::vector<Unit> units;
        std::vector<std::string> texts;  // reused from frame to frame, so that equal texts cost no allocation
        std::size_t textsUsed = 0;
    };

    void record(const player::DisplayObject* object, int depth);
    static void clear(Frame& frame, const FrameKey& key);
    static bool sameUnit(const Frame& now, const Frame& before, std::size_t unit);
    static bool sameState(const Frame& now, const DrawnState& nowState, const Frame& before,
                          const DrawnState& beforeState);

    Frame current_;
    Frame previous_;
    Frame comparison_;
    Frame* recording_ = &current_;  // the frame that addHolder and addUnit record into
    bool hasPrevious_ = false;
    std::vector<int> unchangedFor_;  // frames each unit has stayed the same
    std::vector<int> framesToWait_;  // how long each unit must stay the same to be kept
    std::vector<Band> bands_;
    std::vector<CairoSurface> spareSurfaces_;
};

}  // namespace render
