#include "fading_pictures.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>

#include "cairo_handles.hpp"
#include "pixel_blend.hpp"

namespace render {

namespace {

// Pictures start on cache lines.
constexpr std::size_t kAlignment = 64;

std::size_t pictureBytes(cairo_format_t format, const PixelBox& box) {
    const int stride = cairo_format_stride_for_width(format, box.width);
    return (static_cast<std::size_t>(stride) * static_cast<std::size_t>(box.height) + kAlignment - 1) /
           kAlignment * kAlignment;
}

// The part's whole pixels within the stage's; empty when they do not meet.
PixelBox pixelsWithin(const player::Rectangle& box, const PixelBox& stage) {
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

// A target the pictures can be painted onto pixel for pixel: an image surface drawn on
// directly, not a group, at one device unit a pixel and whole-pixel offsets.
bool paintableTarget(cairo_t* cr) {
    cairo_surface_t* target = cairo_get_target(cr);
    if (cairo_get_group_target(cr) != target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) {
        return false;
    }
    double scaleX = 0.0;
    double scaleY = 0.0;
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    double offsetX = 0.0;
    double offsetY = 0.0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    return scaleX == 1.0 && scaleY == 1.0 && offsetX == std::floor(offsetX) && offsetY == std::floor(offsetY);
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
    memory_.reset();
    memoryBytes_ = 0;
    memory_.reset(new (std::nothrow) unsigned char[bytes]);
    if (memory_) {
        memoryBytes_ = bytes;
    }
}

void FadingPictures::prepare(const PixelBox& stage) {
    const std::size_t bytes = static_cast<std::size_t>(stage.width) * static_cast<std::size_t>(stage.height) *
                              static_cast<std::size_t>(kMemoryBytesPerStagePixel);
    const std::lock_guard lock(mutex_);
    if (memory_ && memoryBytes_ >= bytes) {
        return;
    }
    letAllGo();  // their pixels are in the memory let go
    makeMemory(bytes);
    if (memory_) {
        touching_ = std::async(std::launch::async,
                               [memory = memory_.get(), bytes]() { std::memset(memory, 0, bytes); });
    }
}

void FadingPictures::letAllGo() {
    pictures_.clear();
    holdsAny_.store(false, std::memory_order_relaxed);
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
    ++draw_;
}

void FadingPictures::endDraw() {
    const std::lock_guard lock(mutex_);
    bool anyHeld = false;
    for (auto it = pictures_.begin(); it != pictures_.end();) {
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
    holdsAny_.store(!pictures_.empty(), std::memory_order_relaxed);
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

FadingPictures::Picture* FadingPictures::pictureFor(const Part& part, const PixelBox& box, bool mayMake) {
    const std::lock_guard lock(mutex_);
    const cairo_matrix_t& m = part.matrix;
    const Key key{part.key, {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}};
    if (!mayMake && pictures_.find(key) == pictures_.end()) {
        return nullptr;
    }
    std::unique_ptr<Picture>& held = pictures_[key];
    if (!held) {
        held = std::make_unique<Picture>();
        held->box = box;
        held->format = part.kind == Kind::Coverage ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32;
    }
    Picture& picture = *held;
    picture.lastDraw = draw_;
    if (picture.pixels != nullptr || !mayMake || picture.firstDraw == draw_ || !memoryReady_) {
        return picture.pixels != nullptr ? &picture : nullptr;
    }
    picture.firstDraw = draw_;  // one try a draw
    const std::size_t wanted = static_cast<std::size_t>(stage_.width) *
                               static_cast<std::size_t>(stage_.height) *
                               static_cast<std::size_t>(kMemoryBytesPerStagePixel);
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

bool FadingPictures::drawRows(cairo_t* cr, const Part& part, Picture& picture, int top, int bottom) {
    const auto drawn = [&picture](int row) {
        return picture.rowsDrawn[static_cast<std::size_t>(row - picture.box.y)] != 0;
    };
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
    cairo_surface_set_device_offset(rows.get(), -picture.box.x, -top);
    const CairoContext onRows(cairo_create(rows.get()));
    cairo_t* out = onRows.get();
    cairo_set_operator(out, CAIRO_OPERATOR_CLEAR);
    cairo_paint(out);
    cairo_set_operator(out, CAIRO_OPERATOR_OVER);
    cairo_set_antialias(out, cairo_get_antialias(cr));
    cairo_set_fill_rule(out, cairo_get_fill_rule(cr));
    cairo_set_line_cap(out, cairo_get_line_cap(cr));
    cairo_set_line_join(out, cairo_get_line_join(cr));
    cairo_set_miter_limit(out, cairo_get_miter_limit(cr));
    cairo_set_tolerance(out, cairo_get_tolerance(cr));
    if (part.kind == Kind::Coverage) {
        cairo_set_source_rgba(out, 0.0, 0.0, 0.0, 1.0);
    }
    part.drawWhole(out);
    cairo_surface_flush(rows.get());
    if (cairo_status(out) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    const auto first = picture.rowsDrawn.begin() + (top - picture.box.y);
    std::fill(first, first + (bottom - top), 1);
    return true;
}

bool FadingPictures::blendDirectly(cairo_t* cr, const Part& part, const Picture& picture, double alpha,
                                   int top, int bottom) {
    cairo_surface_t* target = cairo_get_target(cr);
    const cairo_format_t format = cairo_image_surface_get_format(target);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) {
        return false;
    }
    // Only through a clip of one rectangle of whole pixels: a mask's shape is cairo's to
    // apply.
    cairo_rectangle_list_t* clips = cairo_copy_clip_rectangle_list(cr);
    const bool oneRectangle = clips->status == CAIRO_STATUS_SUCCESS && clips->num_rectangles == 1;
    const cairo_rectangle_t clip = oneRectangle ? clips->rectangles[0] : cairo_rectangle_t{};
    cairo_rectangle_list_destroy(clips);
    if (!oneRectangle || clip.x != std::floor(clip.x) || clip.y != std::floor(clip.y) ||
        clip.width != std::floor(clip.width) || clip.height != std::floor(clip.height)) {
        return false;
    }
    double offsetX = 0.0;
    double offsetY = 0.0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    // The pixels to blend, in device pixels: the picture's rows within the clip and the
    // target's own pixels.
    const double left = std::max({static_cast<double>(picture.box.x), clip.x, -offsetX});
    const double right = std::min({static_cast<double>(picture.box.right()), clip.x + clip.width,
                                   cairo_image_surface_get_width(target) - offsetX});
    const double upper = std::max({static_cast<double>(top), clip.y, -offsetY});
    const double lower = std::min({static_cast<double>(bottom), clip.y + clip.height,
                                   cairo_image_surface_get_height(target) - offsetY});
    if (!(left < right) || !(upper < lower)) {
        return true;
    }
    const int x0 = static_cast<int>(left);
    const int width = static_cast<int>(right) - x0;
    const int y0 = static_cast<int>(upper);
    const int y1 = static_cast<int>(lower);
    cairo_surface_flush(target);
    unsigned char* targetPixels = cairo_image_surface_get_data(target);
    const int targetStride = cairo_image_surface_get_stride(target);
    const int targetX = x0 + static_cast<int>(offsetX);
    std::uint32_t colour = 0;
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
            targetX;
        const unsigned char* source =
            picture.pixels + static_cast<std::ptrdiff_t>(y - picture.box.y) * picture.stride;
        if (part.kind == Kind::Coverage) {
            blendColourThroughCoverage(row, source + (x0 - picture.box.x), width, colour);
        } else {
            blendWithAlpha(row, reinterpret_cast<const std::uint32_t*>(source) + (x0 - picture.box.x), width,
                           alpha);
        }
    }
    cairo_surface_mark_dirty_rectangle(target, targetX, y0 + static_cast<int>(offsetY), width, y1 - y0);
    return true;
}

bool FadingPictures::paint(cairo_t* cr, const Part& part, double alpha) {
    if (!paintableTarget(cr)) {
        return false;
    }
    const PixelBox box = pixelsWithin(part.box, stage_);
    if (static_cast<std::int64_t>(box.width) * box.height < kSmallestPart) {
        return false;
    }
    Picture* picture = pictureFor(part, box, alpha < 1.0);
    if (picture == nullptr) {
        return false;
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    double clipLeft = 0.0;
    double clipTop = 0.0;
    double clipRight = 0.0;
    double clipBottom = 0.0;
    cairo_clip_extents(cr, &clipLeft, &clipTop, &clipRight, &clipBottom);
    const int top = std::max(box.y, static_cast<int>(std::floor(clipTop)));
    const int bottom = std::min(box.bottom(), static_cast<int>(std::ceil(clipBottom)));
    if (top < bottom) {
        if (!drawRows(cr, part, *picture, top, bottom)) {
            cairo_restore(cr);
            return false;
        }
        if (!blendDirectly(cr, part, *picture, alpha, top, bottom)) {
            const CairoSurface rows(rowsOf(*picture, top, bottom));
            cairo_new_path(cr);
            cairo_rectangle(cr, box.x, top, box.width, bottom - top);
            cairo_clip(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            if (part.kind == Kind::Coverage) {
                cairo_set_source_rgba(cr, part.colour[0], part.colour[1], part.colour[2],
                                      part.colour[3] * alpha);
                cairo_mask_surface(cr, rows.get(), box.x, top);
            } else {
                cairo_set_source_surface(cr, rows.get(), box.x, top);
                cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
                cairo_paint_with_alpha(cr, alpha);
            }
        }
    }
    cairo_restore(cr);
    cairo_new_path(cr);
    return true;
}

}  // namespace render
