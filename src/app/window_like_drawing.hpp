#pragma once
// The stage drawn after every loop as the window draws it: into one picture of the
// stage's size at a scale, kept from loop to loop, skipping the loops whose picture
// would be the same as the one shown (the renderer's drawsAsLastTime), with a black
// ground under the stage as the window's texture has. What it holds after a loop is
// what the window would show.
//
// Each loop is also timed against a yardstick taken in the same loop: one copy of a
// buffer the size of the picture. Ratios of the two say how a draw compares with the
// machine's speed of the moment, where an absolute time would say little on a shared
// machine.

#include <cstdint>
#include <vector>

#include "player/definitions.hpp"
#include "player/stage.hpp"
#include "render/cairo_handles.hpp"
#include "render/stage_renderer.hpp"

namespace app {

struct LoopDrawTime {
    double drawMicroseconds = 0.0;  // 0 when the loop was not drawn (the picture stays)
    double copyMicroseconds = 0.0;  // one copy of a picture-sized buffer
};

class WindowLikeDrawing {
  public:
    // The movie must outlive the drawing. Makes its picture, and what the renderer can
    // make ahead for it (StageRenderer::prepare), before the first loop. Throws
    // std::invalid_argument when the scale gives no picture of 1 to 32767 pixels a side,
    // and std::runtime_error when a stand-in font is missing or cairo cannot make the
    // picture.
    WindowLikeDrawing(const player::MovieDef& movie, double scale, render::RenderOptions options = {});

    // Draws the stage unless it would look as it did at the last draw.
    LoopDrawTime drawLoop(const player::Stage& stage);

    int width() const { return width_; }
    int height() const { return height_; }
    // Row `y` of the picture, premultiplied ARGB32 pixels.
    const std::uint32_t* row(int y) const;
    render::Image picture() const;

  private:
    void clearToBlack();

    render::StageRenderer renderer_;
    double scale_;
    int width_ = 0;
    int height_ = 0;
    render::CairoSurface surface_;
    std::vector<unsigned char> yardstick_;  // where the timed copy goes
};

}  // namespace app
