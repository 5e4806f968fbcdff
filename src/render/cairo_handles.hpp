/*
 * Gives each kind of cairo object the renderer keeps a unique_ptr alias whose one shared deleter
 * picks the matching destroy call by pointer type, so each handle releases its object when it is
 * destroyed or reset.
 */
#pragma once
// Owning handles for the cairo objects the renderer keeps: each releases its object
// with the matching cairo destroy call.

#include <cairo-ft.h>
#include <cairo.h>

#include <memory>

namespace render {

// All seven aliases share this deleter; a new handle type needs its own overload here, or
// destroying it will not compile.
struct CairoDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
    void operator()(cairo_path_t* path) const { cairo_path_destroy(path); }
    void operator()(cairo_font_face_t* face) const { cairo_font_face_destroy(face); }
    void operator()(cairo_scaled_font_t* font) const { cairo_scaled_font_destroy(font); }
    void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};

using CairoContext = std::unique_ptr<cairo_t, CairoDeleter>;
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoDeleter>;
using CairoPattern = std::unique_ptr<cairo_pattern_t, CairoDeleter>;
using CairoPath = std::unique_ptr<cairo_path_t, CairoDeleter>;
using CairoFontFace = std::unique_ptr<cairo_font_face_t, CairoDeleter>;
using CairoScaledFont = std::unique_ptr<cairo_scaled_font_t, CairoDeleter>;
using CairoFontOptions = std::unique_ptr<cairo_font_options_t, CairoDeleter>;

}  // namespace render
