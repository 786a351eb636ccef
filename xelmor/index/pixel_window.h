// The window of a peak on a frame: the pixels a square centred to a fraction of a pixel covers,
// each with the share of it inside.
#pragma once

#include <algorithm>
#include <cmath>

namespace xelmor {

// The share of pixel p (the unit interval around it) that lies within lo .. hi.
inline double PixelOverlap(int p, double lo, double hi) {
    return std::max(0.0, std::min(p + 0.5, hi) - std::max(p - 0.5, lo));
}

// The window of a peak: the square of side 2 r + 1 pixels centred on (x, y), pixels on its
// border counting with the share of them inside, so that the window is centred to a fraction
// of a pixel. Calls f(x, y, share) for every pixel of the w x h frame that it touches.
template <class F> void ForPixelWindow(int w, int h, double x, double y, int r, const F& f) {
    const double x0 = x - r - 0.5, x1 = x + r + 0.5, y0 = y - r - 0.5, y1 = y + r + 0.5;
    const int px0 = std::max(0, static_cast<int>(std::floor(x0 + 0.5)));
    const int px1 = std::min(w - 1, static_cast<int>(std::ceil(x1 - 0.5)));
    const int py0 = std::max(0, static_cast<int>(std::floor(y0 + 0.5)));
    const int py1 = std::min(h - 1, static_cast<int>(std::ceil(y1 - 0.5)));
    for (int py = py0; py <= py1; ++py) {
        const double fy = PixelOverlap(py, y0, y1);
        if (fy <= 0)
            continue;
        for (int px = px0; px <= px1; ++px) {
            const double fx = PixelOverlap(px, x0, x1);
            if (fx > 0)
                f(px, py, fx * fy);
        }
    }
}

} // namespace xelmor
