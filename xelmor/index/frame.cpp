/*
 * Gives each pixel type's range and size, builds zero-filled frames that own their pixels, wraps
 * them as non-owning views, and converts between pixel positions and film millimetres for a
 * FramePlacement.
 */
#include "xelmor/index/frame.h"

#include <cstddef>
#include <limits>

namespace xelmor {

double PixelTypeMax(PixelType type) {
    switch (type) {
    case PixelType::U8:
        return 255.0;
    case PixelType::U16:
        return 65535.0;
    case PixelType::U32:
        return 4294967295.0;
    case PixelType::F32:
        break;
    }
    // F32 lands here after the switch, as does any value outside the enum.
    return std::numeric_limits<float>::max();
}

int PixelTypeBytes(PixelType type) {
    switch (type) {
    case PixelType::U8:
        return 1;
    case PixelType::U16:
        return 2;
    case PixelType::U32:
    case PixelType::F32:
        break;
    }
    return 4;
}

Frame Frame::Zero(int width, int height, PixelType type) {
    Frame f;
    f.width = width;
    f.height = height;
    // A non-positive dimension gives an empty vector rather than a huge size from a negative
    // product.
    const std::size_t n = width > 0 && height > 0
                              ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height)
                              : 0;
    switch (type) {
    case PixelType::U8:
        f.pixels = std::vector<std::uint8_t>(n, 0);
        break;
    case PixelType::U16:
        f.pixels = std::vector<std::uint16_t>(n, 0);
        break;
    case PixelType::U32:
        f.pixels = std::vector<std::uint32_t>(n, 0);
        break;
    case PixelType::F32:
        f.pixels = std::vector<float>(n, 0.0f);
        break;
    }
    return f;
}

FrameView Frame::View() const {
    FrameView v;
    v.width = width;
    v.height = height;
    v.type = Type();
    v.overload = overload;
    v.pixels = std::visit(
        [](const auto& p) -> const void* { return p.empty() ? nullptr : p.data(); }, pixels);
    return v;
}

FramePlacement::Point FramePlacement::ToFilm(double px, double py, int width, int height) const {
    // Both axes use widthMm / width, since pixels are square. Example: widthMm 10 and width 100
    // give 0.1 mm per pixel, so px = 0 maps to centreX - 4.95, the middle of the leftmost pixel. y
    // is negated because rows run down and film y runs up.
    const double mmPerPixel = widthMm / width;
    return {centreX + (px + 0.5 - width * 0.5) * mmPerPixel,
            centreY + (height * 0.5 - py - 0.5) * mmPerPixel};
}

FramePlacement::Point FramePlacement::ToPixels(double x, double y, int width, int height) const {
    const double pixelsPerMm = width / widthMm;
    // Solves ToFilm's two equations for px and py.
    return {(x - centreX) * pixelsPerMm + width * 0.5 - 0.5,
            height * 0.5 - 0.5 - (y - centreY) * pixelsPerMm};
}

} // namespace xelmor
