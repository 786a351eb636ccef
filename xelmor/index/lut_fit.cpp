/*
 * Scores each shown row of the look-up table against observed peaks. FitShownRows builds the peak
 * grid once and turns each row's plane pair into an orientation. It simulates that orientation
 * with one shared PatternSimulator and stores the match figures at the row's own index. RowsByFit
 * then orders row indices by those figures, and RowFitText formats one of them. The fits vector is
 * sized to the shown rows before the loop, so rows that are skipped or never reached stay invalid.
 */
#include "xelmor/index/lut_fit.h"

#include <algorithm>
#include <numeric>

#include "structfile/number_format.h"
#include "xelmor/index/match.h"

namespace xelmor {

namespace {

// Decimals of the RMS in a fit text.
constexpr int kRmsDecimals = 3;

} // namespace

RowFitResult FitShownRows(const CParameterSet& p, const CLookUpTable& table, const PeakList& peaks,
                          double matchRadiusMm, const SearchProgress& progress) {
    RowFitResult result;
    const int rows = table.ShownCount();
    result.fits.resize(static_cast<std::size_t>(rows));
    // With no rows or no peaks, every entry stays invalid and nothing is simulated.
    if (rows == 0 || peaks.empty())
        return result;
    const PeakGrid grid(PeakPointsMm(peaks), matchRadiusMm);
    // One simulator: its runs share their work out over the cores themselves.
    PatternSimulator sim(p);
    for (int s = 0; s < rows; ++s) {
        // Progress is asked before each row; a refusal leaves this row and every later one
        // invalid.
        if (progress && !progress(s, rows)) {
            result.stopped = true;
            break;
        }
        HklTriple p1, p2;
        table.RowPlanes(s, p1, p2);
        const std::optional<Mat3> orient =
            OrientationMatrixOfRow(p.m_Recip, p1, p2, table.m_G1, table.m_N, table.m_M);
        // A row whose planes fix no orientation, or whose orientation yields no surface and
        // horizontal planes, is left invalid and the loop moves on.
        if (!orient || !sim.SetOrientation(*orient))
            continue;
        const MatchResult m = MatchPoints(grid, SpotPointsMm(sim.Run()));
        RowFit& f = result.fits[static_cast<std::size_t>(s)];
        f.valid = true;
        f.matched = m.matched;
        f.peaks = m.peaks;
        f.rmsMm = m.rmsMm;
    }
    return result;
}

std::vector<int> RowsByFit(const std::vector<RowFit>& fits) {
    std::vector<int> order(fits.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const RowFit& x = fits[static_cast<std::size_t>(a)];
        const RowFit& y = fits[static_cast<std::size_t>(b)];
        // Valid rows come first. Two invalid rows compare equal, so stable_sort keeps them in
        // table order.
        if (x.valid != y.valid)
            return x.valid;
        if (!x.valid)
            return false;
        if (x.matched != y.matched)
            return x.matched > y.matched;
        return x.rmsMm < y.rmsMm;
    });
    return order;
}

std::string RowFitText(const RowFit& fit) {
    if (!fit.valid)
        return {};
    return std::to_string(fit.matched) + "/" + std::to_string(fit.peaks) + "  " +
           FormatNumber(fit.rmsMm, kRmsDecimals) + " mm";
}

} // namespace xelmor
