// The fit of the look-up table's rows against observed peaks: the row of the true orientation
// explains every peak, the rows sort by their fit (ties and unfitted rows in their place), a
// stop leaves the rest unfitted, and the fit's text.
#include "xelmor/index/lut_fit.h"

#include "bench/cases.h"
#include "bench/index_cases.h"
#include "xelmor/core/simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace xelmor {
namespace {

const std::string kData = XELMOR_DATA_DIR;

// The cubic indexing case with its spots as the observed peaks, and a pair search on two of its
// strong spots of low indices.
struct Searched {
    CParameterSet p;
    std::vector<CDot> spots;
    PeakList peaks;
    CLookUpTable table;
};

Searched SearchOnTwoSpots() {
    Searched s;
    s.p = IndexCase("cubic", kData);
    SimulationResult run;
    RunSimulation(s.p, run);
    s.spots = run.spots;
    s.peaks = PeaksOfPattern(run.spots);
    std::vector<const CDot*> low;
    for (const CDot& d : run.spots)
        if (std::max({std::abs(d.h), std::abs(d.k), std::abs(d.l)}) <= 3)
            low.push_back(&d);
    EXPECT_GE(low.size(), 2u);
    s.p.m_MajorX = low[0]->x, s.p.m_MajorY = low[0]->y;
    s.p.m_SecondX = low[1]->x, s.p.m_SecondY = low[1]->y;
    PairSearchTexts texts;
    texts.tolerance = "0.2";
    texts.limits = {"3", "3", "3"};
    const PairSearchOutcome out = s.table.SearchPairs(s.p, texts);
    EXPECT_TRUE(out.listed);
    EXPECT_FALSE(out.message.has_value());
    return s;
}

TEST(FitShownRows, TheTrueRowExplainsEveryPeakAndSortsFirst) {
    const Searched s = SearchOnTwoSpots();
    const int rows = s.table.ShownCount();
    ASSERT_GT(rows, 3);
    const RowFitResult r = FitShownRows(s.p, s.table, s.peaks, 0.5);
    EXPECT_FALSE(r.stopped);
    ASSERT_EQ(static_cast<int>(r.fits.size()), rows);
    const std::vector<int> order = RowsByFit(r.fits);
    const RowFit& best = r.fits[static_cast<std::size_t>(order.front())];
    ASSERT_TRUE(best.valid);
    EXPECT_EQ(best.peaks, static_cast<int>(s.peaks.size()));
    EXPECT_EQ(best.matched, best.peaks);
    EXPECT_LT(best.rmsMm, 1e-6);
    // Most rows are other orientations that explain far fewer peaks.
    const RowFit& worst = r.fits[static_cast<std::size_t>(order.back())];
    EXPECT_LT(worst.matched, best.matched / 2);
}

TEST(FitShownRows, AStopLeavesTheRowsNotReachedUnfitted) {
    const Searched s = SearchOnTwoSpots();
    int heard = 0;
    const RowFitResult r = FitShownRows(s.p, s.table, s.peaks, 0.5,
                                        [&heard](long long, long long) { return ++heard < 3; });
    EXPECT_TRUE(r.stopped);
    const auto fitted =
        std::count_if(r.fits.begin(), r.fits.end(), [](const RowFit& f) { return f.valid; });
    EXPECT_EQ(fitted, 2);
    EXPECT_TRUE(r.fits[0].valid && r.fits[1].valid);

    // No peaks or no rows: nothing is fitted.
    const RowFitResult none = FitShownRows(s.p, s.table, {}, 0.5);
    EXPECT_TRUE(
        std::none_of(none.fits.begin(), none.fits.end(), [](const RowFit& f) { return f.valid; }));
}

TEST(RowsByFit, MostMatchedThenSmallerRmsTiesInOrderUnfittedLast) {
    const std::vector<RowFit> fits{
        {true, 10, 40, 0.2}, {false, 0, 0, 0},    {true, 30, 40, 0.3},
        {true, 30, 40, 0.1}, {true, 10, 40, 0.2}, {false, 0, 0, 0},
    };
    EXPECT_EQ(RowsByFit(fits), (std::vector<int>{3, 2, 0, 4, 1, 5}));
    EXPECT_TRUE(RowsByFit({}).empty());
}

TEST(RowFitText, MatchedOverPeaksAndTheRms) {
    EXPECT_EQ(RowFitText({true, 31, 40, 0.12345}), "31/40  0.123 mm");
    EXPECT_EQ(RowFitText({true, 0, 7, 0}), "0/7  0 mm");
    EXPECT_EQ(RowFitText({false, 3, 4, 0.1}), "");
}

} // namespace
} // namespace xelmor
