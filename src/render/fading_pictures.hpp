#pragma once
// Pictures of single fills and strokes kept at full opacity, for drawing them again
// faded. A fade (the intro's cross-fade) draws the same paths under the same matrices
// draw after draw with only their alpha changing, and filling a path again costs its
// rasterisation, and a gradient its colours, every time: a stage-sized gradient fill
// costs a dozen frame copies at scale 3. Painting the picture of that one fill with the
// alpha costs about one, and gives the same picture to within a 255th or two of
// rounding, because one fill (or one stroke) never overlaps itself. Fading a picture of several
// paths would not give the same picture: the lower would no longer show through the
// upper, so a part here is always one fill or one stroke.
//
// A part of one colour is kept as its coverage alone (a byte a pixel) and painted with
// the faded colour through it, as cairo fills it; a gradient or bitmap fill is kept as
// its colours and painted with the alpha.
//
// Which parts get a picture: every one drawn faded that is larger than kSmallestPart
// pixels (a smaller one draws about as fast as a picture paints), while the pictures'
// memory lasts; the first faded draw makes the picture (drawing the part at full opacity
// costs what drawing it faded does) and paints it. A picture the last draw did not use
// is let go, so a part that moves gets a new picture every draw, each costing its
// painting more than drawing the part directly would. Should the memory run out, which
// parts of a draw got one would depend on the order the threads reached them: each is
// the same picture to within rounding.
//
// The memory: kMemoryBytesPerStagePixel bytes a stage pixel (kMostMemoryBytes at most),
// made by prepare() and touched on a thread of its own, because fresh memory costs far
// more to touch than drawing into it (each page faults in): a fade's pictures made in
// fresh memory would cost several frames. A draw while it is being touched makes no
// picture; a draw without it prepared makes it untouched when a picture first needs it.
// It is taken from the start and given back all at once, when no picture is held. The
// intro's fade takes less than it has up to scale 4; at larger scales the parts
// drawn first get one.
//
// Shared by every drawing thread. A picture covers the part's device box within the
// stage's pixels, and its rows are drawn as the strips that need them come, each strip
// through a surface of its own over its rows (so no cairo object is shared between
// threads): the strips of one draw never share a row, which is what lets two threads
// work on one picture at once.
//
// paint() is given cr's clip, one rectangle (a strip of the stage) whose sides may cut
// pixels: the painter draws parts under a mask's shape itself. A picture's rows are
// drawn under that clip, since cairo shades a fill's edges otherwise within a clip that
// cuts pixels; the pixels the clip cuts are left to the caller to draw the part on, as
// it always would. Where there is no picture
// or it cannot be used (a target that is not an image surface of 32-bit pixels, or is a
// group, cairo failing), paint() draws nothing and says so, and the caller draws the part
// itself.

#include <cairo.h>

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "device_boxes.hpp"
#include "player/geometry.hpp"

namespace render {

class FadingPictures {
  public:
    // Enough for the intro's cross-fade, its two backgrounds' every part included.
    static constexpr std::int64_t kMemoryBytesPerStagePixel = 20;
    // But no more than this, whatever the size: a window's largest drawing (8192 pixels
    // high) would otherwise take close to a gigabyte. Scale 4 takes 49 MB.
    static constexpr std::int64_t kMostMemoryBytes = std::int64_t{64} << 20;
    static constexpr std::int64_t kSmallestPart = 1024;

    // How a part is kept: as its coverage, painted with one colour through it, or as its
    // colours at full opacity.
    enum class Kind { Coverage, Colours };

    struct Part {
        const void* key = nullptr;  // stays the part's as long as the movie is loaded
        Kind kind = Kind::Colours;
        cairo_matrix_t matrix{};  // the part's space to device pixels
        player::Rectangle box;    // the part's box in device pixels, anti-aliasing included
        // Draws the part at full opacity onto the context it is given, whose matrix it sets
        // to `matrix` and whose settings (fill rule, line caps, joins) are those of the
        // context paint() was given; a Coverage part may draw with any opaque source.
        std::function<void(cairo_t*)> drawWhole;
        // For a Coverage part: the colour, its alpha included (0 to 1 each).
        std::array<double, 4> colour{};
    };

    FadingPictures() = default;
    FadingPictures(const FadingPictures&) = delete;
    FadingPictures& operator=(const FadingPictures&) = delete;
    ~FadingPictures();

    // Makes the memory for a stage of these pixels and starts touching it on a thread of
    // its own; memory large enough already is kept. Between draws.
    void prepare(const PixelBox& stage);

    // Between draws, on one thread. A draw of another stage's pixels lets every picture go.
    void beginDraw(const PixelBox& stage);
    // Lets go of the pictures this draw did not use.
    void endDraw();
    void forget();

    // Pixels on the sides of a clip that cut pixels, for the caller to draw the part on
    // itself.
    struct Slivers {
        std::array<PixelBox, 4> boxes{};
        int count = 0;
        const PixelBox* begin() const { return boxes.data(); }
        const PixelBox* end() const { return boxes.data() + count; }
    };

    // From any drawing thread during a draw: paints `part` with `alpha` onto cr (whose
    // current path is cleared) within `clip`, which is cr's clip, but for the pixels
    // that the clip's sides cut, which it names in `leftToDraw`, and returns true, or draws nothing and
    // returns false. cr's state is left as it was found.
    bool paint(cairo_t* cr, const Part& part, double alpha, const DeviceBox& clip, Slivers& leftToDraw);

    // The bytes of memory the pictures kept take, and the parts that have one.
    std::int64_t keptBytes() const;
    std::size_t keptPictures() const;

  private:
    // A part under one matrix: two of the same shape's objects, or one that moves, are
    // each a picture of their own. The renderer's matrices are finite.
    struct Key {
        const void* part = nullptr;
        std::array<double, 6> matrix{};
        friend auto operator<=>(const Key&, const Key&) = default;
    };
    struct Picture {
        std::uint64_t lastDraw = 0;
        std::uint64_t firstDraw = 0;  // the last draw that tried to give it memory
        PixelBox box;
        cairo_format_t format = CAIRO_FORMAT_ARGB32;
        int stride = 0;
        unsigned char* pixels = nullptr;  // in memory_; null until it has a picture
        std::vector<unsigned char> rowsDrawn;
    };

    // The part's picture, made now when it is due one; null when the part is to be drawn
    // directly.
    Picture* pictureFor(const Part& part, const PixelBox& box);
    // Draws the rows [top, bottom) of the picture not drawn yet, under `clip` as the part
    // would be drawn directly; false when cairo fails.
    static bool drawRows(cairo_t* cr, const Part& part, Picture& picture, int top, int bottom,
                         const DeviceBox& clip);
    // Blends the picture's pixels within `area` (device pixels, whose rows are drawn) onto
    // cr's target.
    static void blendRows(cairo_t* cr, const Part& part, const Picture& picture, double alpha,
                          const PixelBox& area);
    static cairo_surface_t* rowsOf(const Picture& picture, int top, int bottom);
    // Memory of `bytes`, untouched; the caller has let go of every picture in the old.
    void makeMemory(std::size_t bytes);
    void waitForMemory();
    void letAllGo();

    mutable std::mutex mutex_;
    // Held by pointer, so that a picture stays where the threads drawing it found it until
    // the draw is over.
    std::map<Key, std::unique_ptr<Picture>> pictures_;
    PixelBox stage_;
    std::uint64_t draw_ = 0;

    std::unique_ptr<unsigned char[]> memory_;
    std::size_t memoryBytes_ = 0;
    std::size_t memoryUsed_ = 0;  // pictures take it from the start, and give it back all at once
    std::future<void> touching_;
    bool memoryReady_ = true;  // for this draw: no thread is touching it
};

}  // namespace render
