// A recorded frame as the spot search reads it: grey values row by row from the top, and where
// the image lies on the film.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

namespace xelmor {

// How a pixel is stored: 8, 16 or 32-bit unsigned counts, or 32-bit reals (detector frames
// stored as floats, and signed or 64-bit values, which are read as reals). The spot search reads
// every kind through FrameView::At.
enum class PixelType { U8, U16, U32, F32 };

// The largest value a pixel of the type holds: 255, 65535, 4294967295 or the largest float.
double PixelTypeMax(PixelType type);
// The bytes one pixel of the type takes.
int PixelTypeBytes(PixelType type);

// The pixels of one recorded frame, not owned: `height` rows of `width` values each, row 0 at
// the top of the image, stored one after another without gaps.
struct FrameView {
    int width = 0, height = 0;
    PixelType type = PixelType::U16;
    const void* pixels = nullptr;
    // The value at which the detector saturates; 0 takes the pixel type's largest value.
    double overload = 0;

    // The value of pixel (x, y), x from the left, y from the top. No bounds check.
    double At(int x, int y) const {
        const std::int64_t i = static_cast<std::int64_t>(y) * width + x;
        switch (type) {
        case PixelType::U8:
            return static_cast<const std::uint8_t*>(pixels)[i];
        case PixelType::U16:
            return static_cast<const std::uint16_t*>(pixels)[i];
        case PixelType::U32:
            return static_cast<const std::uint32_t*>(pixels)[i];
        case PixelType::F32:
            break;
        }
        return static_cast<const float*>(pixels)[i];
    }
    // The saturation value in use: `overload` when set, else the type's largest value.
    double Overload() const { return overload > 0 ? overload : PixelTypeMax(type); }
    // True when the frame has pixels to read.
    bool Valid() const { return width > 0 && height > 0 && pixels != nullptr; }
};

// A frame that owns its pixels.
struct Frame {
    int width = 0, height = 0;
    // In the order of PixelType.
    std::variant<std::vector<std::uint8_t>, std::vector<std::uint16_t>, std::vector<std::uint32_t>,
                 std::vector<float>>
        pixels;
    double overload = 0; // as FrameView::overload

    // An all-zero frame of the given size and type.
    static Frame Zero(int width, int height, PixelType type);

    PixelType Type() const { return static_cast<PixelType>(pixels.index()); }
    FrameView View() const;
};

// Where a recorded image lies on the film, as the view draws it behind the pattern: stretched
// over its real width, its height following the pixel aspect (square pixels), centred on the
// film centre. Film coordinates are those of the spot list in mm: x to the right, y up.
struct FramePlacement {
    double widthMm = 0;              // the real width of the whole image
    double centreX = 0, centreY = 0; // the film centre (the film shift of the run), mm

    // The film point of a position in pixels: (px, py) = (0, 0) is the centre of the top-left
    // pixel, x to the right, y downward, the image `width` x `height` pixels.
    struct Point {
        double x = 0, y = 0;
    };
    Point ToFilm(double px, double py, int width, int height) const;
    // The position in pixels of a film point; the inverse of ToFilm.
    Point ToPixels(double x, double y, int width, int height) const;
};

} // namespace xelmor
