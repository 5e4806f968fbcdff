#pragma once
// Owning handles for SDL's objects, each freed with SDL's own function.

#include <SDL.h>

#include <memory>

namespace app::window {

struct DestroyWindow {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct DestroyRenderer {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
struct DestroyTexture {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};

using WindowPtr = std::unique_ptr<SDL_Window, DestroyWindow>;
using RendererPtr = std::unique_ptr<SDL_Renderer, DestroyRenderer>;
using TexturePtr = std::unique_ptr<SDL_Texture, DestroyTexture>;

// SDL's video, for as long as it lives; SDL_Quit at the end shuts down whatever else
// was started after it.
class SdlVideo {
  public:
    SdlVideo() : ready_(SDL_Init(SDL_INIT_VIDEO) == 0) {}
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    ~SdlVideo() { SDL_Quit(); }
    // False when there is no display to open (SDL_GetError says why).
    bool ready() const { return ready_; }

  private:
    bool ready_;
};

}  // namespace app::window
