/*
 * Blends rows of premultiplied 32-bit pixels into a target, either a whole picture faded by one
 * alpha or one colour through a row of 8-bit coverage. Each public entry point takes an AVX2 path
 * when the build has one and the processor reports it, and a scalar loop otherwise. The AVX2 paths
 * work eight pixels at a time and pass the last width mod 8 pixels to the scalar loop, so the two
 * paths must give the same bytes. An alpha from 0 to 1 becomes an integer from 0 to 32767 through
 * fadingAlpha before any pixel is touched.
 */
#include "pixel_blend.hpp"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TAMBELORINA_BLEND_AVX2 1
#endif

namespace render {

namespace {

// a × b / 255, rounded as pixman rounds it.
inline std::uint32_t multiply(std::uint32_t a, std::uint32_t b) {
    // Adds half of 255, then divides by 255 as (t + t/256) / 256: 255 × 255 gives t = 65153, then
    // (65153 + 254) >> 8 = 255, and 128 × 128 gives 64.
    const std::uint32_t t = a * b + 0x80;
    return (t + (t >> 8)) >> 8;
}

// src IN mask OVER dst, one pixel.
inline std::uint32_t inOver(std::uint32_t src, std::uint32_t mask, std::uint32_t dst) {
    // The mask scales the source alpha first, and the target keeps 255 minus that scaled alpha,
    // not 255 minus the source's own alpha.
    const std::uint32_t alpha = multiply(src >> 24, mask);
    const std::uint32_t keep = 255 - alpha;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t channel =
            multiply((src >> shift) & 0xff, mask) + multiply((dst >> shift) & 0xff, keep);
        // Each sum is clamped so that a channel above its alpha cannot carry into the next byte.
        out |= (channel > 255 ? 255 : channel) << shift;
    }
    return out;
}

// a × alpha / 32767, rounded half up.
inline std::uint32_t fade(std::uint32_t a, std::uint32_t alpha) {
    // With 32767 (an alpha of 1), 255 stays 255; with 16384 (an alpha of 0.5), 200 becomes
    // (3276800 + 16384) >> 15 = 100.
    return (a * alpha + 0x4000) >> 15;
}

void blendWithAlphaScalar(std::uint32_t* dst, const std::uint32_t* src, int width, std::uint32_t alpha) {
    for (int i = 0; i < width; ++i) {
        const std::uint32_t s = src[i];
        // A zero pixel adds nothing, and multiplying the target by 255 is exact, so skipping the
        // pixel changes no byte.
        if (s == 0) {
            continue;
        }
        // The target keeps 255 minus the source alpha after it is faded, so it pairs with the
        // faded channels added to it.
        const std::uint32_t keep = 255 - fade(s >> 24, alpha);
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t channel =
                fade((s >> shift) & 0xff, alpha) + multiply((dst[i] >> shift) & 0xff, keep);
            out |= (channel > 255 ? 255 : channel) << shift;
        }
        dst[i] = out;
    }
}

void blendColourScalar(std::uint32_t* dst, const std::uint8_t* coverage, int width, std::uint32_t colour) {
    for (int i = 0; i < width; ++i) {
        const std::uint32_t mask = coverage[i];
        // An opaque colour at full coverage gives exactly the colour, and zero coverage leaves the
        // target as it was, so both cases skip the arithmetic without changing the result.
        if (mask == 0xff && (colour >> 24) == 0xff) {
            dst[i] = colour;
        } else if (mask != 0) {
            dst[i] = inOver(colour, mask, dst[i]);
        }
    }
}

#ifdef TAMBELORINA_BLEND_AVX2

// Each 16-bit lane a × b / 255, rounded as pixman rounds it.
__attribute__((target("avx2"))) inline __m256i multiply16(__m256i a, __m256i b) {
    const __m256i t = _mm256_adds_epu16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(0x80));
    // Taking the high half of t × 257 computes (t + t/256) / 256, which agrees with the scalar
    // multiply for every t; the saturating add never clips, since 255 × 255 + 128 fits in 16 bits.
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(0x101));
}

// Each pixel's alpha in all four of its 16-bit lanes.
__attribute__((target("avx2"))) inline __m256i alphas16(__m256i pixels16) {
    // After unpacking, a pixel's alpha is the fourth of its four 16-bit lanes, and the 0xff
    // shuffles copy that lane over the whole group of four.
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(pixels16, 0xff), 0xff);
}

// Eight pixels of src already faded (in 16-bit lanes: the low and high halves of each
// 128-bit lane, as unpacking gives them) OVER dst.
__attribute__((target("avx2"))) inline __m256i over8(__m256i inLow, __m256i inHigh, __m256i dst) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(0xff);
    // Alphas are at most 255, so an xor with 0xff gives 255 minus the alpha.
    const __m256i keepLow = _mm256_xor_si256(alphas16(inLow), full);
    const __m256i keepHigh = _mm256_xor_si256(alphas16(inHigh), full);
    const __m256i dstLow = multiply16(_mm256_unpacklo_epi8(dst, zero), keepLow);
    const __m256i dstHigh = multiply16(_mm256_unpackhi_epi8(dst, zero), keepHigh);
    // Packing undoes the per-128-bit-lane unpacking, so every pixel returns to its place; the
    // saturating byte add matches the clamp in the scalar loops.
    return _mm256_adds_epu8(_mm256_packus_epi16(inLow, inHigh), _mm256_packus_epi16(dstLow, dstHigh));
}

__attribute__((target("avx2"))) void blendWithAlphaAvx2(std::uint32_t* dst, const std::uint32_t* src,
                                                        int width, std::uint32_t alpha) {
    const __m256i zero = _mm256_setzero_si256();
    // The alpha is at most 32767, so it fits the signed 16-bit lanes that mulhrs multiplies.
    const __m256i fading = _mm256_set1_epi16(static_cast<short>(alpha));
    int i = 0;
    for (; i + 8 <= width; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        // Eight zero pixels would leave the target unchanged, as in the scalar loop, so both the
        // load and the store are skipped.
        if (_mm256_testz_si256(s, s)) {
            continue;
        }
        __m256i* target = reinterpret_cast<__m256i*>(dst + i);
        const __m256i d = _mm256_loadu_si256(target);
        // Each channel × alpha / 32767, rounded half up, in one instruction.
        _mm256_storeu_si256(target, over8(_mm256_mulhrs_epi16(_mm256_unpacklo_epi8(s, zero), fading),
                                          _mm256_mulhrs_epi16(_mm256_unpackhi_epi8(s, zero), fading), d));
    }
    // Handles the remaining width mod 8 pixels; this does nothing when width is a multiple of
    // eight or is not above zero.
    blendWithAlphaScalar(dst + i, src + i, width - i, alpha);
}

__attribute__((target("avx2"))) void blendColourAvx2(std::uint32_t* dst, const std::uint8_t* coverage,
                                                     int width, std::uint32_t colour) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i source = _mm256_set1_epi32(static_cast<int>(colour));
    // Every pixel of the broadcast is the colour, so the low unpack serves as both halves that
    // over8 takes.
    const __m256i source16 = _mm256_unpacklo_epi8(source, zero);
    const __m256i spread = _mm256_set1_epi32(0x01010101);
    int i = 0;
    for (; i + 8 <= width; i += 8) {
        std::uint64_t eight = 0;
        // memcpy reads the eight coverage bytes from any alignment; if all eight are zero, the
        // eight pixels stay as they are.
        std::memcpy(&eight, coverage + i, sizeof eight);
        if (eight == 0) {
            continue;
        }
        // Each pixel's coverage in all four of its bytes.
        const __m256i masks = _mm256_mullo_epi32(
            _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(eight))), spread);
        __m256i* target = reinterpret_cast<__m256i*>(dst + i);
        const __m256i d = _mm256_loadu_si256(target);
        // Forms colour IN coverage per channel, and over8 then keeps the target by the product's
        // alpha, as inOver does; there is no opaque shortcut here, but multiply by 255 is exact,
        // so the bytes still match.
        _mm256_storeu_si256(target, over8(multiply16(source16, _mm256_unpacklo_epi8(masks, zero)),
                                          multiply16(source16, _mm256_unpackhi_epi8(masks, zero)), d));
    }
    blendColourScalar(dst + i, coverage + i, width - i, colour);
}

bool hasAvx2() {
    // The processor is asked once, at the first call, and the answer is kept for every later call.
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
}

#endif

}  // namespace

std::uint8_t cairoByte(double unit) {
    // Out-of-range values are clamped first; 0.5 gives 32767.5 + 0.5 = 32768, whose high byte is
    // 128, and 1 gives 65535, whose high byte is 255.
    const double clamped = unit < 0.0 ? 0.0 : (unit > 1.0 ? 1.0 : unit);
    return static_cast<std::uint8_t>(static_cast<std::uint16_t>(clamped * 65535.0 + 0.5) >> 8);
}

std::uint32_t fadingAlpha(double alpha) {
    // 0.5 gives 16384 and 1 gives 32767; values outside 0 to 1 are clamped first.
    return static_cast<std::uint32_t>(std::clamp(alpha, 0.0, 1.0) * 32767.0 + 0.5);
}

std::uint32_t fadePixel(std::uint32_t premultiplied, std::uint32_t alpha) {
    // Only scales each channel, alpha included; no target is blended.
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        out |= fade((premultiplied >> shift) & 0xff, alpha) << shift;
    }
    return out;
}

void blendWithAlpha(std::uint32_t* dst, const std::uint32_t* src, int width, double alphaOfOne) {
    // Converted once per call, so every pixel on either path fades by the same integer.
    const std::uint32_t alpha = fadingAlpha(alphaOfOne);
#ifdef TAMBELORINA_BLEND_AVX2
    if (hasAvx2()) {
        blendWithAlphaAvx2(dst, src, width, alpha);
        return;
    }
#endif
    blendWithAlphaScalar(dst, src, width, alpha);
}

void blendColourThroughCoverage(std::uint32_t* dst, const std::uint8_t* coverage, int width,
                                std::uint32_t colour) {
#ifdef TAMBELORINA_BLEND_AVX2
    if (hasAvx2()) {
        blendColourAvx2(dst, coverage, width, colour);
        return;
    }
#endif
    blendColourScalar(dst, coverage, width, colour);
}

}  // namespace render
