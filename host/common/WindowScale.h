#pragma once
// Where the 640x480 picture goes in a window or on a screen: scaled by the
// largest whole factor that fits, so every pixel stays a square of equal
// size, and centred, the rest black; scaled down only where not even the
// picture's own size fits.

namespace host {

inline constexpr int kPictureWidth = 640;
inline constexpr int kPictureHeight = 480;

struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// The largest whole factor at which the picture fits in the area; 1 when even
// the picture's own size does not fit.
constexpr int WholeScaleFactor(int areaWidth, int areaHeight) {
    const int byWidth = areaWidth / kPictureWidth;
    const int byHeight = areaHeight / kPictureHeight;
    const int factor = byWidth < byHeight ? byWidth : byHeight;
    return factor < 1 ? 1 : factor;
}

// The largest factor, whole or not, at which the picture fits in the area.
constexpr double FittingScaleFactor(int areaWidth, int areaHeight) {
    const double byWidth = static_cast<double>(areaWidth) / kPictureWidth;
    const double byHeight = static_cast<double>(areaHeight) / kPictureHeight;
    return byWidth < byHeight ? byWidth : byHeight;
}

// The factor the picture is shown at in an area of device pixels: the largest
// whole one, so each machine pixel is a square of whole device pixels, or
// smaller than 1 where not even the picture's own size fits; `fill` takes the
// largest that fits, whole or not.
constexpr double DeviceScaleFactor(int areaWidth, int areaHeight, bool fill) {
    const double fitting = FittingScaleFactor(areaWidth, areaHeight);
    if (fill || fitting < 1) return fitting;
    return WholeScaleFactor(areaWidth, areaHeight);
}

// The picture at its whole factor, centred in the area. In an area smaller
// than the picture, the whole picture scaled down to fit, its shape kept.
constexpr PictureRect CentredPicture(int areaWidth, int areaHeight) {
    if (areaWidth < kPictureWidth || areaHeight < kPictureHeight) {
        int width = areaWidth;
        int height = areaWidth * kPictureHeight / kPictureWidth;
        if (height > areaHeight) {
            height = areaHeight;
            width = areaHeight * kPictureWidth / kPictureHeight;
        }
        return {(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
    }
    const int factor = WholeScaleFactor(areaWidth, areaHeight);
    const int width = kPictureWidth * factor;
    const int height = kPictureHeight * factor;
    return {(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}

}  // namespace host
