/*
 * Hand editing of observed peaks. PeakNear picks a listed peak by distance. MeasurePeakAt turns a
 * film point into pixels and estimates the local background and noise from a square ring around
 * it. It then takes the most extreme pixel within the reach, tests it against the noise, walks a
 * centroid window onto the spot, and maps the result back to film mm. InsertPeak keeps a
 * strongest-first list in order, so a measured peak can be added without sorting again.
 */
#include "xelmor/index/peak_edit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "xelmor/index/pixel_window.h"

namespace xelmor {

namespace {

// sigma of normally distributed noise = 1.4826 x its median absolute deviation.
constexpr double kMadToSigma = 1.4826;
// The ring that measures the background: its inner edge lies this many pixels beyond the
// square the centroid may reach, and it is this many pixels wide.
constexpr int kRingGap = 2;
constexpr int kRingWidth = 4;
// Rounds of moving the centroid window onto its centroid, and the step below which it stays.
constexpr int kCentroidRounds = 20;
constexpr double kCentroidSettled = 1e-3;

// Returns the upper middle value for an even count and reorders v; v must not be empty, since *mid
// is read unchecked.
double MedianOf(std::vector<double>& v) {
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

} // namespace

int PeakNear(const PeakList& peaks, double x, double y, double radiusMm) {
    int best = -1;
    double bestD2 = radiusMm * radiusMm;
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        const double dx = peaks[i].x - x, dy = peaks[i].y - y;
        const double d2 = dx * dx + dy * dy;
        // The radius itself is reachable (<=), but a later peak replaces the current one only when
        // strictly closer. With radius 1 and two peaks both exactly 1 mm away, the first is kept.
        if (d2 <= bestD2 && (best < 0 || d2 < bestD2)) {
            best = static_cast<int>(i);
            bestD2 = d2;
        }
    }
    return best;
}

std::optional<ObservedPeak> MeasurePeakAt(const FrameView& frame, const FramePlacement& placement,
                                          double x, double y, const PointPeakOptions& o) {
    // Written as !(x > 0) so that a NaN width is refused as well.
    if (!frame.Valid() || !(placement.widthMm > 0))
        return std::nullopt;
    const int w = frame.width, h = frame.height;
    const FramePlacement::Point at = placement.ToPixels(x, y, w, h);
    // Pixel centres lie at whole numbers, so this range rounds to 0 .. w - 1. With w = 100, 99.49
    // gives column 99 while 99.5 is off the frame.
    if (!(at.x >= -0.5 && at.x < w - 0.5 && at.y >= -0.5 && at.y < h - 0.5))
        return std::nullopt;
    const int cx = static_cast<int>(std::lround(at.x)), cy = static_cast<int>(std::lround(at.y));
    const int reach = std::max(0, o.reach), r = std::max(0, o.spotRadius);

    // The background and its noise from a square ring around everything the centroid may use.
    const int inner = reach + r + kRingGap, outer = inner + kRingWidth;
    std::vector<double> ring;
    // The ring holds the pixels whose Chebyshev distance from the centre is above inner and at
    // most outer. With reach 6 and spotRadius 4, inner = 12 and outer = 16: a 33 x 33 square less
    // a 25 x 25 one, 464 pixels when it lies wholly inside the frame.
    for (int py = std::max(0, cy - outer); py <= std::min(h - 1, cy + outer); ++py)
        for (int px = std::max(0, cx - outer); px <= std::min(w - 1, cx + outer); ++px)
            if (std::max(std::abs(px - cx), std::abs(py - cy)) > inner)
                ring.push_back(frame.At(px, py));
    if (ring.empty()) // a frame smaller than the ring's hole: its own pixels are the ground
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px)
                ring.push_back(frame.At(px, py));
    const double ground = MedianOf(ring);
    for (double& v : ring)
        v = std::fabs(v - ground);
    // The ring is overwritten by its absolute deviations, so the second median is the MAD. A
    // perfectly flat ring gives MAD 0, and sigma is then noiseFloor.
    const double sigma = std::max(kMadToSigma * MedianOf(ring), o.noiseFloor);

    // The highest pixel within the reach, for the polarity asked or the one standing out more.
    double brightest = -1, darkest = -1;
    // Both extremes start at the point itself. The -1 starts mean a window lying entirely more
    // than 1 below the ground keeps brightest at -1, which the threshold test then refuses.
    int bx = cx, by = cy, dx = cx, dy = cy;
    for (int py = std::max(0, cy - reach); py <= std::min(h - 1, cy + reach); ++py) {
        for (int px = std::max(0, cx - reach); px <= std::min(w - 1, cx + reach); ++px) {
            const double v = frame.At(px, py) - ground;
            if (v > brightest)
                brightest = v, bx = px, by = py;
            if (-v > darkest)
                darkest = -v, dx = px, dy = py;
        }
    }
    bool dark = o.polarity == SpotPolarity::Dark;
    // Dark wins only when strictly deeper; a tie goes to bright.
    if (o.polarity == SpotPolarity::Automatic)
        dark = darkest > brightest;
    const double sign = dark ? -1 : 1;
    const double top = dark ? darkest : brightest;
    // With threshold 3 and sigma 2 the extreme must stand more than 6 above the ground; a NaN
    // fails too.
    if (!(top > o.threshold * sigma))
        return std::nullopt;
    const auto heightAt = [&](int px, int py) { return sign * (frame.At(px, py) - ground); };
    const int tx = dark ? dx : bx, ty = dark ? dy : by;
    // The count includes the top pixel itself and is clipped at the frame, so a corner pixel has
    // only 4 candidates.
    int above = 0;
    for (int py = std::max(0, ty - 1); py <= std::min(h - 1, ty + 1); ++py)
        for (int px = std::max(0, tx - 1); px <= std::min(w - 1, tx + 1); ++px)
            above += heightAt(px, py) > 0.5 * o.threshold * sigma ? 1 : 0;
    if (above < o.minPixels)
        return std::nullopt;

    const double floor = o.centroidFloor * sigma;
    double mx = tx, my = ty;
    // Each round recentres the window on the weighted centroid of heights above the floor, clamped
    // into the frame. The loop stops on a step below kCentroidSettled in both axes, or when no
    // pixel carries weight; the last position is then kept.
    for (int round = 0; round < kCentroidRounds; ++round) {
        double sw = 0, sx = 0, sy = 0;
        ForPixelWindow(w, h, mx, my, r, [&](int px, int py, double share) {
            const double weight = (heightAt(px, py) - floor) * share;
            if (weight > 0) {
                sw += weight;
                sx += weight * px;
                sy += weight * py;
            }
        });
        if (!(sw > 0))
            break;
        const double nx = std::clamp(sx / sw, 0.0, w - 1.0);
        const double ny = std::clamp(sy / sw, 0.0, h - 1.0);
        const bool settled =
            std::fabs(nx - mx) < kCentroidSettled && std::fabs(ny - my) < kCentroidSettled;
        mx = nx, my = ny;
        if (settled)
            break;
    }
    // Intensity integrates background-subtracted heights by each pixel's share. Saturation looks
    // at raw values: at the overload for bright spots, at or below 0 for dark ones.
    ObservedPeak peak;
    const double overload = frame.Overload();
    ForPixelWindow(w, h, mx, my, r, [&](int px, int py, double share) {
        peak.intensity += heightAt(px, py) * share;
        const double raw = frame.At(px, py);
        peak.saturated = peak.saturated || (dark ? raw <= 0 : raw >= overload);
    });
    // A window whose heights sum below the ground reports 0, not a negative intensity.
    peak.intensity = std::max(0.0, peak.intensity);
    peak.edge = mx - r < 0 || my - r < 0 || mx + r > w - 1 || my + r > h - 1;
    const FramePlacement::Point film = placement.ToFilm(mx, my, w, h);
    peak.x = film.x;
    peak.y = film.y;
    return peak;
}

// The first strictly weaker peak is the insertion point, so equal intensities stay ahead.
// Inserting 5 into [9, 5, 5, 2] gives index 3. The list must already be strongest first.
int InsertPeak(PeakList& peaks, const ObservedPeak& peak) {
    const auto at = std::find_if(peaks.begin(), peaks.end(), [&](const ObservedPeak& p) {
        return p.intensity < peak.intensity;
    });
    const auto index = at - peaks.begin();
    peaks.insert(at, peak);
    return static_cast<int>(index);
}

} // namespace xelmor
