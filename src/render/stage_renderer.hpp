#pragma once
// Draws a stage's display list with cairo at any scale, to any cairo context, to a
// pixel buffer or to a PNG file.
//
// What shows: the background colour over the stage's rectangle, then every visible
// object bottom-up, nothing outside the stage. An object's alpha multiplies down the
// tree into the colours of the shapes, bitmaps and texts inside it, as the original's
// colour transforms do (so the overlapping children of a half-transparent clip show
// through one another); an object whose alpha comes to 0 is skipped. A child with a
// clip depth is not drawn: it masks its following siblings up to that depth with the
// areas it covers, whatever their colour or alpha. A button shows the look of its state.
//
// A draw goes one way: what changed since the last frame (frame_changes.hpp) → what
// must be drawn afresh (redraw_plan.hpp) → compositing the kept picture of the stage
// (stage_picture.hpp). Objects are drawn by list_drawing.hpp.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/definitions.hpp"
#include "player/stage.hpp"

namespace render {

struct RendererParts;

struct RenderOptions {
    // False: every draw draws every object afresh and no picture is kept from one draw to
    // the next, for checking the kept pictures against and for measuring what they save.
    bool keepPictures = true;
    // Threads that draw the kept pictures, the caller's included: 0 for one a core (at
    // most 8), 1 to draw on the caller alone. Drawing straight onto the target
    // (keepPictures false) is always on the caller.
    int threads = 0;
};

class StageRenderer {
  public:
    // Resolves the movie's fonts to installed faces through fontconfig (FontDef::standIn
    // and style); throws std::runtime_error naming the font when a stand-in face is not
    // installed. Keeps a reference to the movie, which must outlive the renderer; the
    // drawing forms of its shapes, bitmaps and texts are built on first use and kept,
    // and so are (unless the options say not to) up to four pictures of the stage's
    // size in device pixels: the stage as last drawn, what lies under all that moves,
    // the bottom of that alone, and what has long stayed the same over it; and, for the
    // fills and strokes of what fades, pictures at full opacity in memory of five more
    // (fading_pictures.hpp). Starts the drawing threads the options ask for, each with
    // drawing forms of its own; where the system starts fewer, the work is shared among
    // those there are.
    explicit StageRenderer(const player::MovieDef& movie, RenderOptions options = {});
    ~StageRenderer();
    StageRenderer(const StageRenderer&) = delete;
    StageRenderer& operator=(const StageRenderer&) = delete;

    // Draws the stage (background colour, then the display list) onto cr, the stage's
    // (0, 0) at (offsetX, offsetY) device units and one stage pixel = `scale` device
    // units. Leaves cr's state as it found it. Draws nothing when cr is already in error
    // or the scale or an offset is not a finite number (the scale also not above 0).
    // Drawing the same stage again costs little where it has not changed; a large area
    // drawn afresh is shared among the renderer's threads, and draw() returns when all
    // of it is drawn. Not for use from two threads at once: what it keeps is shared.
    void draw(cairo_t* cr, const player::Stage& stage, double scale, double offsetX = 0,
              double offsetY = 0) const;

    // Makes ahead what the first draws with these settings would otherwise make inside a
    // frame: the drawing forms of every shape, bitmap and static text of the movie, and
    // (when the renderer keeps pictures) the kept pictures of a stage of stageWidth ×
    // stageHeight stage pixels in device pixels, their memory touched, and the fading
    // pictures' memory, touched on a thread of its own after prepare() returns. For a
    // front end to call where a pause costs no frame: when its window or drawing is set up
    // or changes size. Drawing at other settings afterwards is as right as ever, only not
    // prepared; settings draw() would refuse prepare nothing but the drawing forms, and a
    // picture cairo cannot make now is left to the draw that needs it.
    void prepare(double stageWidth, double stageHeight, double scale, double offsetX = 0,
                 double offsetY = 0) const;

    // Whether drawing the stage now, with these settings, would give exactly the picture
    // that the last draw gave, so that a front end can go on showing that one. Costs a
    // walk over the display list, no drawing. False before the first draw, for settings
    // draw() would refuse, and always when the renderer keeps no pictures.
    bool drawsAsLastTime(const player::Stage& stage, double scale, double offsetX = 0,
                         double offsetY = 0) const;

  private:
    std::unique_ptr<RendererParts> parts_;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // premultiplied ARGB32, row by row
};

// The pixels of one side of the stage's image at a scale: round(stage pixels × scale),
// or nothing when that is not 1 to 32767 (cairo's images go no larger) or not a number.
std::optional<int> stageImageSide(double stagePixels, double scale);

// The stage at a scale: width = round(stage width × scale), the same for the height.
// Throws std::invalid_argument when the scale is not a finite number above 0 or the
// image would not be 1 to 32767 pixels on each side (cairo's limit), and
// std::runtime_error when cairo cannot make the image.
Image renderStage(const StageRenderer& renderer, const player::Stage& stage, double scale);

// Writes a PNG; returns an error text naming the path, empty on success.
std::string writePng(const Image& image, const std::string& path);

}  // namespace render
