#pragma once
// Areas of the target: in device units, and in whole device pixels.

namespace render {

// An area in device units.
struct DeviceBox {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    bool meets(const DeviceBox& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

// Whole device pixels.
struct PixelBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int right() const { return x + width; }
    int bottom() const { return y + height; }
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

}  // namespace render
