#pragma once
// Compositing rows of premultiplied ARGB32 pixels OVER a target, eight pixels at a time
// where the processor has AVX2 (pixman composites these four at a time): a fade paints
// several stage-sized pictures a frame this way. Products of two 8-bit values are
// divided by 255 and rounded as pixman does it, the sums saturated, so that a colour
// through a coverage is the pixel cairo gives.
//
// The target's alpha byte is worked out as for an ARGB32 target; for an RGB24 one it is
// ignored, as cairo ignores it.

#include <cstdint>

namespace render {

// dst = src × alpha OVER dst, for `width` pixels: a picture painted with a constant
// alpha (0 to 1). Each faded channel is rounded from the alpha with 15 bits (cairo
// rounds the alpha to 8 bits first), so that a picture kept at full opacity and faded
// here stays within a 255th of the fill drawn faded, which rounds once.
void blendWithAlpha(std::uint32_t* dst, const std::uint32_t* src, int width, double alpha);

// An alpha of 0 to 1 as blendWithAlpha and fadePixel take it: 0 to 32767.
std::uint32_t fadingAlpha(double alpha);
// One premultiplied pixel × alpha (from fadingAlpha), each channel rounded as
// blendWithAlpha rounds it.
std::uint32_t fadePixel(std::uint32_t premultiplied, std::uint32_t alpha);

// dst = colour IN coverage OVER dst, for `width` pixels: one premultiplied colour
// painted through a row of coverage, as cairo_mask_surface paints it with an A8 mask.
void blendColourThroughCoverage(std::uint32_t* dst, const std::uint8_t* coverage, int width,
                                std::uint32_t colour);

// The 8-bit value cairo composites with for an alpha, or a colour channel already
// multiplied by its alpha, of 0 to 1.
std::uint8_t cairoByte(double unit);

}  // namespace render
