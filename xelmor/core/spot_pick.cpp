/*
 * Turns positions in the view into film coordinates and hit tests, formats the texts shown for a
 * picked spot or a marker, and finds a typed reflection among the run's spots. Logical coordinates
 * have y pointing up, so the view runs from y = 0 at its top edge down to y = -height. Film
 * lengths are in 0.1 mm and are divided by 10 for display in mm. The hit and search loops take
 * spots in stored order, so the first match wins.
 */
#include "xelmor/core/spot_pick.h"

#include "structfile/number_format.h"
#include "structfile/text.h"
#include "xelmor/core/spot_details.h"

#include <utility>

namespace xelmor {

// The view centre (width/2, -height/2) maps to the film shift. For example, width 800, height 600,
// scale 2 and point (500, -200) give (100/2, 100/2) = (50, 50) plus the shift.
FilmPoint LogicalToFilm(const ViewFrame& f, LogicalPoint p) {
    return {(p.x - f.width * 0.5) / f.scale + f.shiftX,
            (p.y + f.height * 0.5) / f.scale + f.shiftY};
}

LogicalRect SpotHitRect(const ViewFrame& f, double spotWidth, double spotHeight, const CDot& spot) {
    ViewFrame unshifted = f;
    unshifted.shiftX = unshifted.shiftY = 0;
    // The base rectangle is built without the shift, and the spot is then placed relative to the
    // shift, so the frame's shift is applied only once.
    LogicalRect r = SpotRectAt(BaseSpotRect(unshifted, spotWidth, spotHeight), f.scale,
                               spot.x - f.shiftX, spot.y - f.shiftY);
    // Depending on the scale and the upward y, the edges can come out swapped; this puts them in
    // order for HitRectContains.
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.bottom > r.top)
        std::swap(r.bottom, r.top);
    return r;
}

bool HitRectContains(const LogicalRect& r, LogicalPoint p) {
    // The rectangle is closed on the left and bottom edges and open on the right and top, so a
    // point on a shared border hits only one of two adjacent rectangles.
    return r.left <= p.x && p.x < r.right && r.bottom <= p.y && p.y < r.top;
}

int HitSpot(const std::vector<CDot>& spots, const ViewFrame& frame, double spotWidth,
            double spotHeight, LogicalPoint p) {
    // Spots are kept strongest first, so where spots overlap the strongest one is picked. Returns
    // -1 when no spot is hit.
    for (std::size_t i = 0; i < spots.size(); ++i)
        if (HitRectContains(SpotHitRect(frame, spotWidth, spotHeight, spots[i]), p))
            return static_cast<int>(i);
    return -1;
}

std::string SpotReflectionText(const CDot& spot) {
    // The product is computed in 64 bits, so that an int index times its order cannot overflow.
    const long long n = LowestKeptOrder(spot);
    return std::to_string(n * spot.h) + ", " + std::to_string(n * spot.k) + ", " +
           std::to_string(n * spot.l);
}

std::string SpotWavelengthText(const CDot& spot) {
    return FormatNumber(spot.lambda / LowestKeptOrder(spot), 4) + " A";
}

bool OnFilm(const ViewFrame& f, LogicalPoint p) {
    // Keeps a 30-unit margin inside every edge of the view.
    return 30 <= p.x && p.x <= f.width - 30 && 30 - f.height <= p.y && p.y <= -30;
}

std::string MarkerPositionText(double x, double y) {
    return FormatNumber(x / 10, 5) + ", " + FormatNumber(y / 10, 5);
}

std::string MarkerMenuText(double x, double y) {
    // Appended piece by piece: "(" + string inlines an insert at the front that GCC 12 warns
    // about falsely (-Wrestrict) in optimised builds.
    std::string text(1, '(');
    text += FormatNumber(x / 10, 8);
    text += ", ";
    text += FormatNumber(y / 10, 8);
    text += ") mm";
    return text;
}

ReflectionQuery ParseReflectionQuery(std::string_view text) {
    const std::vector<std::string> t = SplitTokens(CleanLine(text), 3);
    // A missing index reads as 0.
    auto token = [&t](std::size_t i) { return i < t.size() ? ParseInt(t[i]) : 0; };
    return {token(0), token(1), token(2)};
}

ReflectionMatch FindReflection(const std::vector<CDot>& spots, const ReflectionQuery& q) {
    for (std::size_t i = 0; i < spots.size(); ++i) {
        const CDot& s = spots[i];
        for (std::size_t j = 0; j < s.harmonics.size(); ++j) {
            const long long n = s.harmonics[j].n;
            // Any kept harmonic order matches. For example, query 2 2 0 finds spot 1 1 0 at order
            // n = 2, and the harmonic's position is returned alongside the spot's.
            if (n * s.h == q.h && n * s.k == q.k && n * s.l == q.l)
                return {static_cast<int>(i), static_cast<int>(j)};
        }
    }
    return {};
}

Message NoPatternYetMessage() {
    return MakeMessage("No pattern available yet.", MsgIcon::Exclamation);
}

Message EnterReflectionMessage() {
    return MakeMessage("Enter   h, k, l   and then click Find.", MsgIcon::Exclamation);
}

Message ReflectionNotFoundMessage(const ReflectionQuery& q) {
    return MakeMessage("The current Laue pattern does not contain Reflection " +
                           std::to_string(q.h) + " " + std::to_string(q.k) + " " +
                           std::to_string(q.l) + ".",
                       MsgIcon::Exclamation);
}

} // namespace xelmor
