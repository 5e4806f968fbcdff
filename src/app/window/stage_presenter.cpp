/*
 * Turns the stage into the window's picture: a streaming ARGB8888 texture sized by drawnStageSize
 * is locked, wrapped as a cairo image surface, cleared to black and drawn by the stage renderer,
 * then copied into the fit's rectangle on a renderer cleared to black. The texture is kept between
 * frames and remade only when the wanted size changes or forgetTexture dropped it. prepare makes
 * it ahead of time, present draws, and showsAsLastTime lets the caller skip present when neither
 * the size nor the stage changed.
 */
#include "app/window/stage_presenter.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace app::window {

namespace {

// Device pixels per stage pixel in the texture, which is the fit's size or smaller.
double drawnScale(const StageFit& fit, PixelSize drawn) {
    // The fit's scale times the share of the fit's width that the texture keeps: a fit 10000 wide
    // at scale 10, drawn 8192 wide, gives 8.192.
    return fit.scale * drawn.width / fit.width;
}

}  // namespace

StagePresenter::StagePresenter(SDL_Renderer& renderer, const render::StageRenderer& stageRenderer)
    : renderer_(&renderer), stageRenderer_(&stageRenderer) {
    SDL_RendererInfo info;
    // When the info cannot be read, the limits stay 0, which drawnStageSize takes as no limit
    // beyond its own.
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        largestTexture_ = {info.max_texture_width, info.max_texture_height};
    }
}

bool StagePresenter::makeTexture(PixelSize size) {
    // Same size and a texture still held: it is reused as it is, so prepare followed by present at
    // one size makes one texture.
    if (texture_ && textureSize_ == size) {
        return true;
    }
    // A failed create leaves texture_ empty while textureSize_ keeps the old size, so the next
    // call tries again.
    texture_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     size.width, size.height));
    if (!texture_) {
        return false;
    }
    textureSize_ = size;
    // With no blending, SDL_RenderCopy writes the texture's pixels as they are, with their alpha
    // ignored.
    SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE);
    // A streaming texture's pixels may be fresh memory that the first draw would touch
    // page by page; black is what every draw starts from anyway.
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_.get(), nullptr, &pixels, &pitch) == 0) {
        std::memset(pixels, 0, static_cast<std::size_t>(pitch) * static_cast<std::size_t>(size.height));
        SDL_UnlockTexture(texture_.get());
    }
    return true;
}

bool StagePresenter::makeTexture(PixelSize size, std::ostream& errors) {
    if (!makeTexture(size)) {
        // A run of failures is reported once; a success clears the flag, so that a later failure
        // is reported again.
        if (!textureFailureShown_) {
            errors << "tambelorina: cannot draw the stage at " << size.width << "x" << size.height << ": "
                   << SDL_GetError() << "\n";
            textureFailureShown_ = true;
        }
        return false;
    }
    textureFailureShown_ = false;
    return true;
}

void StagePresenter::prepare(const player::Stage& stage, const StageFit& fit) {
    // A scale of 0 or NaN means there is no area to draw, so nothing is made.
    if (!(fit.scale > 0.0)) {
        return;
    }
    const PixelSize size = drawnStageSize(fit, largestTexture_);
    // A failure here is ignored; present tries again and reports it.
    makeTexture(size);
    stageRenderer_->prepare(stage.stageWidth(), stage.stageHeight(), drawnScale(fit, size));
}

void StagePresenter::drawInto(const player::Stage& stage, double scale) {
    void* pixels = nullptr;
    int pitch = 0;
    // Called only after makeTexture succeeded; if the lock fails, the texture keeps its last
    // picture.
    if (SDL_LockTexture(texture_.get(), nullptr, &pixels, &pitch) != 0) {
        return;
    }
    // SDL's ARGB8888 is a native-endian 32-bit word per pixel, as cairo's ARGB32 is.
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32,
                                            textureSize_.width, textureSize_.height, pitch);
    cairo_t* cr = cairo_create(surface);
    // A locked texture holds leftovers; the stage may leave its last column or row
    // partly uncovered.
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    stageRenderer_->draw(cr, stage, scale);
    cairo_destroy(cr);
    // The surface is finished before the unlock, so that cairo is done with the pixels before SDL
    // takes them back.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    SDL_UnlockTexture(texture_.get());
}

bool StagePresenter::showsAsLastTime(const player::Stage& stage, const StageFit& fit) const {
    if (!texture_ || !(fit.scale > 0.0)) {
        return false;
    }
    const PixelSize size = drawnStageSize(fit, largestTexture_);
    // Both the drawn size and the renderer's own check must agree, so any change of size always
    // redraws.
    return size == textureSize_ && stageRenderer_->drawsAsLastTime(stage, drawnScale(fit, size));
}

void StagePresenter::present(const player::Stage& stage, const StageFit& fit, std::ostream& errors) {
    // The whole drawable is cleared to black first: that makes the bars, and the whole picture
    // when the fit is empty.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (fit.scale > 0.0) {
        const PixelSize size = drawnStageSize(fit, largestTexture_);
        if (makeTexture(size, errors)) {
            drawInto(stage, drawnScale(fit, size));
            const SDL_Rect target{fit.x, fit.y, fit.width, fit.height};
            SDL_RenderCopy(renderer_, texture_.get(), nullptr, &target);
        }
    }
    // Presented even when no stage was drawn, so an empty fit or a failed texture still shows
    // black.
    SDL_RenderPresent(renderer_);
}

}  // namespace app::window
