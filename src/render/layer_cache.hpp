#pragma once
// The bottom of a display list often stays the same from frame to frame while a few
// objects above it change (on the game screen: walls, asphalt, grass, finish line and
// strips under the clock, the counter and the car). The picture of such a bottom run
// is kept and copied in, and only what lies above it is drawn again.
//
// The list is cut into units (a child, or a mask with the siblings it masks). Each
// frame every unit's drawing state is recorded: each object in it and everything
// inside it, with its definition, depth, matrix, alpha, visibility, clip depth, the
// look its button shows and the text its field holds. A kept picture is used only
// while every unit in it records exactly as when it was drawn, and the frame (scale,
// offsets, stage size, the objects above the list) is the same. Units that have stayed
// the same for a few frames join the kept picture.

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

class LayerCache {
  public:
    // Starts recording a frame.
    void begin(const FrameKey& key);
    // An object that holds the whole list (the stage, the main timeline): only its own
    // placement is recorded.
    void addHolder(const player::DisplayObject& holder);
    void addUnit(ChildIterator first, ChildIterator last);

    struct Plan {
        std::size_t keptUnits = 0;  // how many units come from the kept picture
        bool redraw = false;        // the picture must be drawn again, with that many units
    };
    // Compares the frame with the one before and decides; call once per frame, after
    // recording. `canKeep` false (a see-through background) keeps nothing.
    Plan plan(bool canKeep);

    std::size_t unitCount() const { return current_.units.size(); }
    ChildIterator unitStart(std::size_t unit) const { return current_.units[unit].first; }

    // The kept picture to draw into: an opaque surface covering the stage's whole device
    // pixels, from (originX, originY). Made anew when the size changes; null when cairo
    // cannot make it.
    cairo_surface_t* surface(int originX, int originY, int width, int height);
    // The kept picture as a source in device space.
    cairo_pattern_t* keptPicture() const { return picture_.get(); }
    void forget() { kept_ = 0; }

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
    bool sameUnit(std::size_t unit) const;
    bool sameState(const DrawnState& now, const DrawnState& before) const;

    Frame current_;
    Frame previous_;
    bool hasPrevious_ = false;
    std::vector<int> unchangedFor_;  // frames each unit has stayed the same
    std::size_t kept_ = 0;
    CairoSurface surface_;
    CairoPattern picture_;
};

}  // namespace render
