#include "xelmor/index/frame.h"

#include <cstddef>

namespace xelmor {

double PixelTypeMax(PixelType type) {
    return type == PixelType::U8 ? 255.0 : 65535.0;
}

Frame Frame::Zero(int width, int height, PixelType type) {
    Frame f;
    f.width = width;
    f.height = height;
    const std::size_t n = width > 0 && height > 0
                              ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height)
                              : 0;
    if (type == PixelType::U8)
        f.pixels = std::vector<std::uint8_t>(n, 0);
    else
        f.pixels = std::vector<std::uint16_t>(n, 0);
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
    const double mmPerPixel = widthMm / width;
    return {centreX + (px + 0.5 - width * 0.5) * mmPerPixel,
            centreY + (height * 0.5 - py - 0.5) * mmPerPixel};
}

FramePlacement::Point FramePlacement::ToPixels(double x, double y, int width, int height) const {
    const double pixelsPerMm = width / widthMm;
    return {(x - centreX) * pixelsPerMm + width * 0.5 - 0.5,
            height * 0.5 - 0.5 - (y - centreY) * pixelsPerMm};
}

} // namespace xelmor
