/*
 * Keeps full-opacity pictures of single parts in one block of memory handed out front to back, and
 * blends them with a fade's alpha straight into an image target. beginDraw numbers the draw and
 * lets every picture go when the stage's pixels change. paint, from any drawing thread, gets the
 * part's picture through pictureFor under the mutex, draws the rows its clip needs that are not
 * drawn yet, blends the clip's whole pixels and names the cut ones. endDraw drops the pictures the
 * draw did not use.
 */
#include "fading_pictures.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>

#include "cairo_handles.hpp"
#include "pixel_blend.hpp"
#include "pixel_grid.hpp"

namespace render {

namespace {

std::ptrdiff_t bytesPerPixel(cairo_format_t format) {
    return format == CAIRO_FORMAT_A8 ? 1 : 4;
}

// Pictures start on cache lines.
constexpr std::size_t kAlignment = 64;

// Rounded up to a multiple of kAlignment: ARGB32, 100 pixels wide and 3 high, is 400 × 3 = 1200
// bytes, kept as 1216.
std::size_t pictureBytes(cairo_format_t format, const PixelBox& box) {
    const int stride = cairo_format_stride_for_width(format, box.width);
    return (static_cast<std::size_t>(stride) * static_cast<std::size_t>(box.height) + kAlignment - 1) /
           kAlignment * kAlignment;
}

// The part's whole pixels within the stage's; empty when they do not meet.
PixelBox pixelsWithin(const player::Rectangle& box, const PixelBox& stage) {
    // A box with a non-finite side has no pixels, so no NaN or infinity reaches the casts to int
    // below.
    if (!std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(box.right()) ||
        !std::isfinite(box.bottom())) {
        return {};
    }
    const double left = std::max(std::floor(box.x), static_cast<double>(stage.x));
    const double top = std::max(std::floor(box.y), static_cast<double>(stage.y));
    const double right = std::min(std::ceil(box.right()), static_cast<double>(stage.right()));
    const double bottom = std::min(std::ceil(box.bottom()), static_cast<double>(stage.bottom()));
    if (!(left < right) || !(top < bottom)) {
        return {};
    }
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

std::size_t memoryFor(const PixelBox& stage) {
    const auto pixels = static_cast<std::size_t>(stage.width) * static_cast<std::size_t>(stage.height);
    // 20 bytes a stage pixel, capped: 1920 × 1080 asks 41,472,000 bytes, which is under the cap.
    return std::min(pixels * static_cast<std::size_t>(FadingPictures::kMemoryBytesPerStagePixel),
                    static_cast<std::size_t>(FadingPictures::kMostMemoryBytes));
}

// A target the pictures can be blended onto pixel for pixel: an image surface of 32-bit
// pixels drawn on directly, not a group, at one device unit a pixel and whole-pixel
// offsets.
bool paintableTarget(cairo_t* cr) {
    cairo_surface_t* target = cairo_get_target(cr);
    if (cairo_get_group_target(cr) != target || !imageOnPixelGrid(target)) {
        return false;
    }
    const cairo_format_t format = cairo_image_surface_get_format(target);
    return format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24;
}

}  // namespace

FadingPictures::~FadingPictures() {
    waitForMemory();
}

void FadingPictures::waitForMemory() {
    if (touching_.valid()) {
        touching_.wait();
        touching_ = {};
    }
}

void FadingPictures::makeMemory(std::size_t bytes) {
    waitForMemory();
    // The old block is freed before the new one is asked for. On failure memory_ stays null, and
    // parts are drawn directly.
    memory_.reset();
    memoryBytes_ = 0;
    memory_.reset(new (std::nothrow) unsigned char[bytes]);
    if (memory_) {
        memoryBytes_ = bytes;
    }
}

void FadingPictures::prepare(const PixelBox& stage) {
    const std::size_t bytes = memoryFor(stage);
    const std::lock_guard lock(mutex_);
    if (memory_ && memoryBytes_ >= bytes) {
        return;
    }
    letAllGo();  // their pixels are in the memory let go
    makeMemory(bytes);
    if (memory_) {
        // The zeros are not relied on, since drawRows clears rows before drawing. Writing every
        // byte faults the pages in here rather than during a draw.
        touching_ = std::async(std::launch::async,
                               [memory = memory_.get(), bytes]() { std::memset(memory, 0, bytes); });
    }
}

void FadingPictures::letAllGo() {
    pictures_.clear();
    memoryUsed_ = 0;
}

void FadingPictures::beginDraw(const PixelBox& stage) {
    const std::lock_guard lock(mutex_);
    if (!(stage == stage_)) {
        letAllGo();
        stage_ = stage;
    }
    // Memory still being touched is left alone: waiting for it would cost this draw what
    // touching it ahead was to save.
    if (touching_.valid() && touching_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        touching_ = {};
    }
    memoryReady_ = !touching_.valid();
    // A new Picture has firstDraw 0, and draw_ is at least 1 once drawing starts, so a fresh
    // picture is never taken as already tried.
    ++draw_;
}

void FadingPictures::endDraw() {
    const std::lock_guard lock(mutex_);
    bool anyHeld = false;
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        // Erasing a picture gives none of its bytes back; memoryUsed_ is reset below only when no
        // kept picture holds pixels.
        if (it->second->lastDraw != draw_) {
            it = pictures_.erase(it);
        } else {
            anyHeld = anyHeld || it->second->pixels != nullptr;
            ++it;
        }
    }
    if (!anyHeld) {
        memoryUsed_ = 0;
    }
}

void FadingPictures::forget() {
    const std::lock_guard lock(mutex_);
    letAllGo();
}

std::int64_t FadingPictures::keptBytes() const {
    const std::lock_guard lock(mutex_);
    return static_cast<std::int64_t>(memoryUsed_);
}

std::size_t FadingPictures::keptPictures() const {
    const std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(pictures_.begin(), pictures_.end(), [](const auto& entry) {
        return entry.second->pixels != nullptr;
    }));
}

FadingPictures::Picture* FadingPictures::pictureFor(const Part& part, const PixelBox& box) {
    const std::lock_guard lock(mutex_);
    const cairo_matrix_t& m = part.matrix;
    // The key holds the matrix's six numbers, so the same part moved by one pixel is another
    // picture.
    const Key key{part.key, {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}};
    std::unique_ptr<Picture>& held = pictures_[key];
    if (!held) {
        held = std::make_unique<Picture>();
        held->box = box;
        held->format = part.kind == Kind::Coverage ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32;
    }
    Picture& picture = *held;
    picture.lastDraw = draw_;
    // A picture with pixels is reused. One without pixels gets one try a draw, so strips that
    // reach it after a failed try, or while the memory is being touched, get null and draw the
    // part directly.
    if (picture.pixels != nullptr || picture.firstDraw == draw_ || !memoryReady_) {
        return picture.pixels != nullptr ? &picture : nullptr;
    }
    picture.firstDraw = draw_;  // one try a draw
    const std::size_t wanted = memoryFor(stage_);
    // Memory that is too small (a larger stage, or none yet) is replaced only while memoryUsed_ is
    // 0, because the pictures counted there point into it.
    if (!memory_ || memoryBytes_ < wanted) {
        if (memoryUsed_ > 0) {
            return nullptr;  // made anew once the pictures in it are let go
        }
        makeMemory(wanted);
    }
    const std::size_t bytes = pictureBytes(picture.format, box);
    if (!memory_ || bytes > memoryBytes_ - memoryUsed_) {
        return nullptr;
    }
    picture.stride = cairo_format_stride_for_width(picture.format, box.width);
    picture.pixels = memory_.get() + memoryUsed_;
    picture.rowsDrawn.assign(static_cast<std::size_t>(box.height), 0);
    memoryUsed_ += bytes;
    return &picture;
}

cairo_surface_t* FadingPictures::rowsOf(const Picture& picture, int top, int bottom) {
    return cairo_image_surface_create_for_data(
        picture.pixels + static_cast<std::ptrdiff_t>(top - picture.box.y) * picture.stride, picture.format,
        picture.box.width, bottom - top, picture.stride);
}

bool FadingPictures::drawRows(cairo_t* cr, const Part& part, Picture& picture, int top, int bottom,
                              const DeviceBox& clip) {
    const auto drawn = [&picture](int row) {
        return picture.rowsDrawn[static_cast<std::size_t>(row - picture.box.y)] != 0;
    };
    // Rows already drawn at either end are skipped: asked for rows 10 to 20 with 10 to 14 drawn,
    // it draws 15 to 19.
    while (top < bottom && drawn(top)) {
        ++top;
    }
    while (bottom > top && drawn(bottom - 1)) {
        --bottom;
    }
    if (top == bottom) {
        return true;
    }
    const CairoSurface rows(rowsOf(picture, top, bottom));
    // The device offset puts device pixel (box.x, top) at the surface's origin, so drawWhole's
    // matrix and the clip land where they would on the target.
    cairo_surface_set_device_offset(rows.get(), -picture.box.x, -top);
    const CairoContext onRows(cairo_create(rows.get()));
    cairo_t* out = onRows.get();
    // Cleared first, because the memory may still hold a picture let go earlier, or the touching
    // thread's zeros.
    cairo_set_operator(out, CAIRO_OPERATOR_CLEAR);
    cairo_paint(out);
    cairo_set_operator(out, CAIRO_OPERATOR_OVER);
    cairo_set_antialias(out, cairo_get_antialias(cr));
    cairo_set_fill_rule(out, cairo_get_fill_rule(cr));
    cairo_set_line_cap(out, cairo_get_line_cap(cr));
    cairo_set_line_join(out, cairo_get_line_join(cr));
    cairo_set_miter_limit(out, cairo_get_miter_limit(cr));
    cairo_set_tolerance(out, cairo_get_tolerance(cr));
    // Under the clip the part is drawn under: cairo works out the edges of what it fills
    // otherwise within a clip whose sides cut pixels than within one of whole pixels.
    cairo_rectangle(out, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    cairo_clip(out);
    if (part.kind == Kind::Coverage) {
        // An A8 surface keeps only alpha, so an opaque black source leaves the part's coverage.
        cairo_set_source_rgba(out, 0.0, 0.0, 0.0, 1.0);
    }
    part.drawWhole(out);
    cairo_surface_flush(rows.get());
    // On failure the rows stay marked undrawn and paint() returns false, so the caller draws the
    // part itself.
    if (cairo_status(out) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    const auto first = picture.rowsDrawn.begin() + (top - picture.box.y);
    std::fill(first, first + (bottom - top), 1);
    return true;
}

void FadingPictures::blendRows(cairo_t* cr, const Part& part, const Picture& picture, double alpha,
                               const PixelBox& area) {
    cairo_surface_t* target = cairo_get_target(cr);
    double offsetX = 0.0;
    double offsetY = 0.0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    // Within the target's own pixels too.
    const int x0 = std::max(area.x, static_cast<int>(-offsetX));
    const int x1 = std::min(area.right(), cairo_image_surface_get_width(target) - static_cast<int>(offsetX));
    const int y0 = std::max(area.y, static_cast<int>(-offsetY));
    const int y1 =
        std::min(area.bottom(), cairo_image_surface_get_height(target) - static_cast<int>(offsetY));
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    cairo_surface_flush(target);
    unsigned char* targetPixels = cairo_image_surface_get_data(target);
    const int targetStride = cairo_image_surface_get_stride(target);
    std::uint32_t colour = 0;
    // A Coverage part's colour is premultiplied once for all rows: its alpha times the fade's, and
    // red, green and blue each times that, packed as ARGB.
    if (part.kind == Kind::Coverage) {
        const double a = part.colour[3] * alpha;
        colour = static_cast<std::uint32_t>(cairoByte(a)) << 24 |
                 static_cast<std::uint32_t>(cairoByte(part.colour[0] * a)) << 16 |
                 static_cast<std::uint32_t>(cairoByte(part.colour[1] * a)) << 8 |
                 cairoByte(part.colour[2] * a);
    }
    for (int y = y0; y < y1; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(
                targetPixels + static_cast<std::ptrdiff_t>(y + static_cast<int>(offsetY)) * targetStride) +
            (x0 + static_cast<int>(offsetX));
        const unsigned char* source =
            picture.pixels + static_cast<std::ptrdiff_t>(y - picture.box.y) * picture.stride +
            static_cast<std::ptrdiff_t>(x0 - picture.box.x) * bytesPerPixel(picture.format);
        if (part.kind == Kind::Coverage) {
            blendColourThroughCoverage(row, source, x1 - x0, colour);
        } else {
            blendWithAlpha(row, reinterpret_cast<const std::uint32_t*>(source), x1 - x0, alpha);
        }
    }
    cairo_surface_mark_dirty_rectangle(target, x0 + static_cast<int>(offsetX), y0 + static_cast<int>(offsetY),
                                       x1 - x0, y1 - y0);
}

bool FadingPictures::paint(cairo_t* cr, const Part& part, double alpha, const DeviceBox& clip,
                           Slivers& leftToDraw) {
    leftToDraw.count = 0;
    if (!paintableTarget(cr)) {
        return false;
    }
    const PixelBox box = pixelsWithin(part.box, stage_);
    // Counted in 64 bits so a huge box cannot overflow; a 30 × 30 part, 900 pixels, is under
    // kSmallestPart and is drawn directly.
    if (static_cast<std::int64_t>(box.width) * box.height < kSmallestPart) {
        return false;
    }
    Picture* picture = pictureFor(part, box);
    if (picture == nullptr) {
        return false;
    }
    // The clip's pixels, and those it shows whole.
    const int outerLeft = static_cast<int>(std::floor(clip.left));
    const int outerTop = static_cast<int>(std::floor(clip.top));
    const int outerRight = static_cast<int>(std::ceil(clip.right));
    const int outerBottom = static_cast<int>(std::ceil(clip.bottom));
    const int left = static_cast<int>(std::ceil(clip.left));
    const int top = static_cast<int>(std::ceil(clip.top));
    // The max keeps the inner span empty rather than negative: clip x from 10.2 to 10.8 gives left
    // 11 and right 11.
    const int right = std::max(left, static_cast<int>(std::floor(clip.right)));
    const int bottom = std::max(top, static_cast<int>(std::floor(clip.bottom)));
    const int rowsTop = std::max(box.y, outerTop);
    const int rowsBottom = std::min(box.bottom(), outerBottom);
    if (rowsTop >= rowsBottom) {
        // Nothing of the part lies within the clip, so this returns true with no slivers.
        cairo_new_path(cr);
        return true;
    }
    if (!drawRows(cr, part, *picture, rowsTop, rowsBottom, clip)) {
        return false;
    }
    const auto within = [&box](int x, int y, int width, int height) {
        const int x0 = std::max(x, box.x);
        const int y0 = std::max(y, box.y);
        const int x1 = std::min(x + width, box.right());
        const int y1 = std::min(y + height, box.bottom());
        return x0 < x1 && y0 < y1 ? PixelBox{x0, y0, x1 - x0, y1 - y0} : PixelBox{};
    };
    // Only the pixels the clip covers whole are blended from the picture.
    blendRows(cr, part, *picture, alpha, within(left, top, right - left, bottom - top));
    // Pixels the clip's sides cut: there the clip and the part's edges meet as only
    // cairo works them out, so the part is drawn there as it always is.
    const PixelBox cut[] = {within(outerLeft, outerTop, outerRight - outerLeft, top - outerTop),
                            within(outerLeft, bottom, outerRight - outerLeft, outerBottom - bottom),
                            within(outerLeft, top, left - outerLeft, bottom - top),
                            within(right, top, outerRight - right, bottom - top)};
    for (const PixelBox& sliver : cut) {
        if (sliver.width > 0) {
            leftToDraw.boxes[static_cast<std::size_t>(leftToDraw.count++)] = sliver;
        }
    }
    cairo_new_path(cr);
    return true;
}

}  // namespace render
