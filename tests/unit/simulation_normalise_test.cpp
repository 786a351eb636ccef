// The normalising first run of a pattern, which only looks for the largest intensity, against
// the same run made with the full first pass that keeps every spot above the fixed threshold:
// the spot list, the levels and every figure must be identical to the last bit. Then the run's
// progress reports and its stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/cases.h"
#include "xelmor/core/simulation.h"

namespace xelmor {
namespace {

// The first pass of a normalising run keeps every spot above this level.
constexpr double kFirstPassTruncation = 0.0001;

// A normalising run made of two steady runs: the first keeps every spot above the first-pass
// threshold (m_Imax 1 and m_Truncate 0.0001 give exactly that level) and so finds the largest
// intensity from the full spot list; the second uses it as the normalising run's second pass.
void RunWithFullFirstPass(CParameterSet& p, SimulationResult& r) {
    const double saturate = p.m_Saturate, truncate = p.m_Truncate;
    p.m_Isat = 1, p.m_Imax = 1, p.m_Saturate = 1, p.m_Truncate = kFirstPassTruncation;
    RunSimulation(p, r);
    if (r.spots.empty()) {
        p.m_Isat = -1;
        return;
    }
    p.m_Isat = p.m_Imax;
    p.m_Saturate = saturate, p.m_Truncate = truncate;
    RunSimulation(p, r);
}

void ExpectIdentical(const CParameterSet& a, const SimulationResult& ra, const CParameterSet& b,
                     const SimulationResult& rb) {
    EXPECT_EQ(a.m_Isat, b.m_Isat);
    EXPECT_EQ(a.m_Imax, b.m_Imax);
    EXPECT_EQ(a.m_Itrunc, b.m_Itrunc);
    EXPECT_EQ(a.m_Saturate, b.m_Saturate);
    EXPECT_EQ(a.m_Truncate, b.m_Truncate);
    EXPECT_EQ(ra.xMin, rb.xMin);
    EXPECT_EQ(ra.yMax, rb.yMax);
    EXPECT_EQ(ra.spot000X, rb.spot000X);
    EXPECT_EQ(ra.spot000Y, rb.spot000Y);
    EXPECT_EQ(ra.orient, rb.orient);
    ASSERT_EQ(ra.spots.size(), rb.spots.size());
    for (std::size_t i = 0; i < ra.spots.size(); ++i)
        ASSERT_EQ(ra.spots[i], rb.spots[i]) << "spot " << i;
}

struct Case {
    const char* name;
    const char* pattern;
    void (*vary)(CParameterSet&);
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class NormalisingRun : public ::testing::TestWithParam<Case> {};

TEST_P(NormalisingRun, EqualsTheRunWithTheFullFirstPass) {
    CParameterSet quick = SimulationCase(GetParam().pattern, XELMOR_DATA_DIR);
    if (GetParam().vary)
        GetParam().vary(quick);
    CParameterSet full = quick;
    SimulationResult quickRun, fullRun;
    EXPECT_TRUE(RunSimulation(quick, quickRun));
    RunWithFullFirstPass(full, fullRun);
    ASSERT_FALSE(fullRun.spots.empty());
    ExpectIdentical(quick, quickRun, full, fullRun);

    // The steady run that follows (a turned crystal) starts from identical levels.
    quick.m_Rot1 = full.m_Rot1 = quick.m_Rot1 + 3;
    RunSimulation(quick, quickRun);
    RunSimulation(full, fullRun);
    ExpectIdentical(quick, quickRun, full, fullRun);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, NormalisingRun,
    ::testing::Values(
        Case{"si_reference", "si_reference", nullptr}, Case{"si_default", "si_default", nullptr},
        Case{"large_cell", "large_cell", nullptr}, Case{"cubic50", "cubic50", nullptr},
        // Levels of other fractions, back reflection with a tilted film, a narrow spectrum in
        // which most orders fall outside, and a pattern whose maximum lies in a high order.
        Case{"large_cell_levels", "large_cell",
             [](CParameterSet& p) { p.m_Saturate = 0.25, p.m_Truncate = 0.002; }},
        Case{"large_cell_back_tilted", "large_cell",
             [](CParameterSet& p) { p.m_TransOrBack = 1, p.m_Tilt = -20, p.m_ShiftY = 250; }},
        Case{"large_cell_narrow_spectrum", "large_cell",
             [](CParameterSet& p) {
                 p.m_Wavelength.resize(30);
                 p.m_Intensity.resize(30);
             }},
        Case{"si_default_short_wavelengths", "si_default",
             [](CParameterSet& p) {
                 p.m_Wavelength.erase(p.m_Wavelength.begin() + 40, p.m_Wavelength.end());
                 p.m_Intensity.erase(p.m_Intensity.begin() + 40, p.m_Intensity.end());
                 p.m_Rot2 = 17;
             }}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A pattern in which no reflection reaches the film stays un-normalised, as before.
TEST(NormalisingRun, WithoutSpotsLeavesThePatternUnnormalised) {
    CParameterSet p = SimulationCase("si_reference", XELMOR_DATA_DIR);
    p.m_FilmWidth = p.m_FilmHeight = 1; // a tiny film around the direct beam
    SimulationResult r;
    EXPECT_FALSE(RunSimulation(p, r));
    EXPECT_TRUE(r.spots.empty());
    EXPECT_EQ(p.m_Isat, -1);
    EXPECT_EQ(p.m_Imax, 0);
}

TEST(RunProgress, CountsThePlanesOfBothPassesUpToTheWhole) {
    for (const bool normalising : {true, false}) {
        SCOPED_TRACE(normalising ? "normalising" : "steady");
        CParameterSet p = SimulationCase("large_cell", XELMOR_DATA_DIR);
        SimulationResult r;
        if (!normalising)
            RunSimulation(p, r);
        std::vector<long long> done;
        long long total = 0;
        const RunOutcome out = RunSimulation(p, r, [&](long long d, long long t) {
            done.push_back(d);
            total = t;
            return true;
        });
        EXPECT_FALSE(out.stopped);
        EXPECT_EQ(total, (normalising ? 2 : 1) * (p.m_Hmax + 1));
        ASSERT_FALSE(done.empty());
        EXPECT_LE(done.back(), total);
        for (std::size_t i = 1; i < done.size(); ++i)
            EXPECT_LT(done[i - 1], done[i]);
    }
}

// A stop in either pass leaves the parameter set's levels, the markers and the result exactly
// as they were; the next run is the run that would have been made.
TEST(RunProgress, AStoppedRunChangesNothing) {
    CParameterSet p = SimulationCase("large_cell", XELMOR_DATA_DIR);
    SimulationResult r;
    RunSimulation(p, r);
    p.m_Rot3 += 5;
    p.m_bMajorSpot = 1, p.m_bSecondSpot = 1;
    p.m_Isat = -1; // a new normalisation: two passes to stop in
    const long long planes = p.m_Hmax + 1;
    for (const long long stopAt : {1LL, planes + 3}) {
        SCOPED_TRACE(stopAt);
        CParameterSet before = p;
        const SimulationResult old = r;
        const RunOutcome out =
            RunSimulation(p, r, [&](long long done, long long) { return done < stopAt; });
        EXPECT_TRUE(out.stopped);
        ExpectIdentical(p, r, before, old);
        EXPECT_EQ(p.m_bMajorSpot, 1);
        EXPECT_EQ(p.m_bSecondSpot, 1);
    }
    CParameterSet plain = p;
    SimulationResult plainRun = r;
    RunSimulation(plain, plainRun);
    const RunOutcome out = RunSimulation(p, r, [](long long, long long) { return true; });
    EXPECT_FALSE(out.stopped);
    EXPECT_TRUE(out.levelsShown);
    ExpectIdentical(p, r, plain, plainRun);
}

} // namespace
} // namespace xelmor
