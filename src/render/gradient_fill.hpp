#pragma once
// Gradient fills computed here pixel by pixel from a table of colours, instead of by
// cairo's general gradient code, which works out each pixel's colour afresh: a
// stage-sized radial fill (about one centre, padded beyond the radius, as the movie's
// are) or slanted linear fill costs cairo 20 to 35 frame copies, against about 6 here.
// The picture is the one cairo would draw: cairo still works out which pixels the path
// covers and how much (edges, anti-aliasing, clip); only the source colours under it
// come from here, sampled at the pixel centres as cairo samples them, so that no
// channel differs from cairo's fill by more than a 255th or two.
//
// Where this cannot promise that picture, or cairo is the faster, it draws nothing and
// says so, and the caller fills with cairoGradient() instead: a linear gradient that
// runs straight down the device at full opacity (one colour a row, which cairo fills
// quickly), a target
// that is not a plain image surface (or has a device scale or a fractional device
// offset), stops so close together that a table would show steps, a gradient under two
// device pixels long, or a matrix whose inverse is too large to sample safely.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "cairo_handles.hpp"
#include "player/definitions.hpp"

namespace render {

// The colours of a gradient from ratio 0 to 1, premultiplied ARGB32 as cairo's image
// surfaces hold them. `usable` is false when neighbouring entries differ by more than
// the table's precision allows (stops too close), so the fill must go to cairo.
struct GradientTable {
    std::vector<std::uint32_t> colours;
    bool usable = false;
    bool opaque = false;  // every colour's alpha 255, so that cairo may copy rather than blend
};

// The table of a gradient fill with every stop's alpha multiplied by `alpha`, stops
// ordered by ratio (equal ratios kept in the order given) as cairo orders them.
GradientTable gradientTable(const std::vector<player::GradientStop>& stops, double alpha);
// The same into `table`, reusing its storage.
void buildGradientTable(const std::vector<player::GradientStop>& stops, double alpha, GradientTable& table);

// The gradient as a cairo pattern in the shape's space, every stop's alpha multiplied
// by `alpha`; null when cairo cannot make it (then nothing is drawn).
CairoPattern cairoGradient(const player::FillStyle& fill, double alpha);

// Computes gradient pictures into a buffer it keeps between fills, a strip of rows at a
// time (at most 2^17 pixels, so that a fill costs no allocation once the buffer has
// grown and no megabytes of fresh memory the first time); fills whose box in device
// pixels passes 2^24 pixels go to cairo.
class GradientFiller {
  public:
    // Fills cr's current path (kept, as cairo_fill_preserve keeps it) with the gradient
    // under cr's current matrix, which maps the shape's space to device space, every
    // stop's alpha multiplied by `alpha` (0 to 1); `fullOpacity` is the fill's table at
    // alpha 1. Leaves cr's matrix and source as they were. Returns false, drawing
    // nothing, where cairo must draw it (see above). A linear gradient straight down
    // the device is filled here too when it fades (alpha below 1, or `fading`: drawn at
    // full opacity to be faded later), so that a fill faded directly and one faded
    // from its picture get their colours from the same table.
    bool fill(cairo_t* cr, const player::FillStyle& fill, const GradientTable& fullOpacity,
              double alpha = 1.0, bool fading = false);

    // Makes the buffer as large as a strip of any stage's fill needs (a stage-sized fill
    // fills whole strips at every scale) and touches it, so that the first such fill
    // neither meets fresh memory nor moves the buffer when a wider one comes.
    void makeBufferAhead();

  private:
    static constexpr std::size_t kStripPixels = std::size_t{1} << 17;

    struct FadedTable {
        double alpha = -1.0;
        std::vector<player::GradientStop> stops;  // what it was made of, should the address be reused
        GradientTable table;
    };

    std::vector<std::uint32_t> pixels_;
    std::vector<std::uint32_t> indices_;  // one row's
    // Each gradient's table at the alpha it was last filled with below full opacity: a
    // fade draws each gradient once a strip, at one alpha a frame.
    std::unordered_map<const std::vector<player::GradientStop>*, FadedTable> faded_;
};

}  // namespace render
