#pragma once
// Shows the stage in the window: cairo draws it at the window's own pixel size into a
// streaming texture of the stage's rectangle, which is then put in place between black
// bars. Drawing at the drawable's size (not at the stage's and then stretched) keeps
// edges and texts sharp at any scale and on high-DPI screens, up to the size
// drawnStageSize allows; a larger window shows that picture stretched.

#include <SDL.h>

#include <ostream>

#include "app/window/sdl_handles.hpp"
#include "app/window/window_view.hpp"
#include "player/stage.hpp"
#include "render/stage_renderer.hpp"

namespace app::window {

class StagePresenter {
  public:
    // Both must outlive the presenter.
    StagePresenter(SDL_Renderer& renderer, const render::StageRenderer& stageRenderer);

    // Draws the stage where `fit` puts it and shows the result. When the texture cannot
    // be made the bars alone are shown and SDL's reason goes to `errors`, once until a
    // texture can be made again.
    void present(const player::Stage& stage, const StageFit& fit, std::ostream& errors);
    // Makes ahead, for the size `fit` draws at, the texture (its pixels touched) and what
    // the renderer makes on a first draw (StageRenderer::prepare), so that the first
    // frames at that size are not the ones to pay for it. For when the window opens or
    // changes size; a texture that cannot be made is left to present(), which says why.
    void prepare(const player::Stage& stage, const StageFit& fit);
    // Whether presenting the stage with this fit now would show exactly what the window
    // shows already, so that the frame need not be drawn.
    bool showsAsLastTime(const player::Stage& stage, const StageFit& fit) const;
    // The renderer lost its textures (a device reset): the next present makes a new one.
    void forgetTexture() { texture_.reset(); }

  private:
    SDL_Renderer* renderer_;
    const render::StageRenderer* stageRenderer_;
    TexturePtr texture_;
    PixelSize textureSize_;
    PixelSize largestTexture_;  // 0 for no limit
    bool textureFailureShown_ = false;

    bool makeTexture(PixelSize size, std::ostream& errors);
    bool makeTexture(PixelSize size);
    void drawInto(const player::Stage& stage, double scale);
};

}  // namespace app::window
