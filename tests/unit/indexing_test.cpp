// Automatic indexing on patterns the program simulates itself: noisy peaks with the weakest
// spots missing and spurious peaks added must give, as the first solution, an orientation
// whose pattern is the true one; symmetric orientations are one solution; bad peak lists and
// peaks that nothing explains get their messages.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/cases.h"
#include "bench/index_cases.h"
#include "xelmor/core/lut.h"
#include "xelmor/core/simulation.h"
#include "xelmor/index/apply.h"
#include "xelmor/index/index_messages.h"
#include "xelmor/index/indexing.h"

namespace xelmor {
namespace {

const std::string kData = XELMOR_DATA_DIR;
const std::string kStruct = std::string(XELMOR_TEST_DATA) + "/struct/";

// Two patterns are the same when this share of the spots of one has a spot of the other within
// the radius (the unrefined orientation of a pair of noisy peaks is a little off at the edges).
constexpr double kSamePatternShare = 0.9;
constexpr double kSamePatternMm = 0.5;

// A monoclinic cell with four atoms at general positions.
CrystalData MonoclinicCrystal() {
    return {"Monoclinic",
            5.5,
            7.1,
            6.2,
            90,
            104,
            90,
            {{20, 0.12, 0.31, 0.07, 1},
             {8, 0.41, 0.18, 0.66, 1},
             {8, 0.77, 0.52, 0.29, 1},
             {14, 0.58, 0.86, 0.93, 1}}};
}

CrystalData Crystal(const std::string& file) {
    if (file == "triclinic")
        return TriclinicCrystal();
    if (file == "monoclinic")
        return MonoclinicCrystal();
    const std::string path = file == "Silicon.struct" ? kData + "/" + file : kStruct + file;
    std::optional<CrystalData> c = CrystalFromFile(path);
    EXPECT_TRUE(c) << path;
    return c.value_or(CrystalData{});
}

// How many spots of `a` have a spot of `b` within the radius, paired one to one.
int SharedSpots(const std::vector<CDot>& a, const std::vector<CDot>& b, double radiusMm) {
    PeakList asPeaks;
    for (const CDot& s : a)
        asPeaks.push_back({s.x / 10, s.y / 10, s.intensity});
    return MatchPeaks(b, asPeaks, {radiusMm}).matched;
}

struct IndexCaseRow {
    const char* name;
    const char* crystal;
    PatternSetup setup;
};

class IndexPatterns : public ::testing::TestWithParam<IndexCaseRow> {};

TEST_P(IndexPatterns, FirstSolutionReproducesTheTruePattern) {
    const IndexCaseRow& c = GetParam();
    CParameterSet truth = SyntheticPattern(Crystal(c.crystal), c.setup, kData);
    SimulationResult trueRun;
    RunSimulation(truth, trueRun);
    ASSERT_GT(trueRun.spots.size(), 20u);
    const PeakList peaks = SyntheticPeaks(trueRun);

    // The user's pattern: the same crystal and geometry in some other orientation.
    CParameterSet user = truth;
    user.m_Rot1 = user.m_Rot2 = user.m_Rot3 = 0;
    const IndexResult result = IndexPeaks(user, peaks);
    ASSERT_FALSE(result.message) << result.message->text;
    ASSERT_FALSE(result.solutions.empty());
    const IndexSolution& best = result.solutions.front();
    EXPECT_EQ(best.rank, 1);
    EXPECT_EQ(best.peaks, static_cast<int>(peaks.size()));
    // Every observed peak that belongs to a spot is explained; the spurious ones may be too.
    const int real = static_cast<int>(trueRun.spots.size() - trueRun.spots.size() / 5);
    EXPECT_GE(best.matched, real * 9 / 10) << "of " << real;
    EXPECT_LT(best.rmsMm, 0.25);
    EXPECT_EQ(best.matched, static_cast<int>(best.pairs.size()));
    for (std::size_t i = 1; i < result.solutions.size(); ++i) {
        const IndexSolution& s = result.solutions[i];
        EXPECT_EQ(s.rank, static_cast<int>(i) + 1);
        EXPECT_TRUE(s.matched < result.solutions[i - 1].matched ||
                    (s.matched == result.solutions[i - 1].matched &&
                     s.rmsMm >= result.solutions[i - 1].rmsMm));
    }

    ApplySolution(user, best);
    // The parameter-set values give the solution's orientation matrix.
    const Mat3 o =
        OrientationMatrix(user.m_Recip, user.m_H, user.m_K, user.m_L, user.m_h, user.m_k, user.m_l,
                          user.m_RotCrystSeq, user.m_Rot1, user.m_Rot2, user.m_Rot3);
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            EXPECT_NEAR(o[r][col], best.orient[r][col], 1e-9);
    SimulationResult found;
    RunSimulation(user, found);
    const double n = static_cast<double>(trueRun.spots.size());
    EXPECT_GE(SharedSpots(trueRun.spots, found.spots, kSamePatternMm), kSamePatternShare * n);
    EXPECT_GE(SharedSpots(found.spots, trueRun.spots, kSamePatternMm),
              kSamePatternShare * static_cast<double>(found.spots.size()));
}

PatternSetup Setup(bool back, double distance, double tilt, double sx, double sy, int sequence,
                   double r1, double r2, double r3, double truncate) {
    PatternSetup s;
    s.back = back;
    s.distanceMm = distance, s.tiltDeg = tilt, s.shiftXMm = sx, s.shiftYMm = sy;
    s.sequence = sequence;
    s.rot1 = r1, s.rot2 = r2, s.rot3 = r3;
    s.truncate = truncate;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Crystals, IndexPatterns,
    ::testing::Values(
        IndexCaseRow{"Silicon", "Silicon.struct", Setup(false, 40, 0, 0, 0, 0, 12, -17, 33, 0.001)},
        IndexCaseRow{"GaAs", "GaAs.struct", Setup(false, 50, 0, 0, 0, 1, -8, 24, 51, 0.002)},
        IndexCaseRow{"ZnOHexagonal", "ZnO.struct", Setup(false, 45, 0, 0, 0, 3, 17, 9, -28, 0.005)},
        IndexCaseRow{"Monoclinic", "monoclinic", Setup(false, 50, 0, 0, 0, 0, 41, -7, 19, 0.003)},
        IndexCaseRow{"Triclinic", "triclinic", Setup(false, 50, 0, 0, 0, 5, -21, 14, 37, 0.003)},
        IndexCaseRow{"SiliconBackTiltShift", "Silicon.struct",
                     Setup(true, 35, 8, 4, -3, 4, 7, 31, -12, 0.001)},
        IndexCaseRow{"TriclinicBackTilt", "triclinic",
                     Setup(true, 40, -6, -2, 3, 2, 33, -9, 71, 0.003)}),
    [](const ::testing::TestParamInfo<IndexCaseRow>& info) { return info.param.name; });

TEST(IndexLargeCell, TheCoincidenceLatticeIsNotTheAnswer) {
    // A 25 Angstrom cell: turned by a rational rotation, its lattice puts spots on many of the
    // strong peaks through high indices and explains the strongest peaks as well as the true
    // orientation does. The first solution must still be the one that explains the pattern.
    CParameterSet truth = SimulationCase("large_cell", kData);
    SimulationResult trueRun;
    RunSimulation(truth, trueRun);
    const PeakList peaks = SyntheticPeaks(trueRun);
    CParameterSet user = truth;
    user.m_Rot1 = user.m_Rot2 = user.m_Rot3 = 0;
    const IndexResult result = IndexPeaks(user, peaks);
    ASSERT_FALSE(result.solutions.empty());
    const int real = static_cast<int>(trueRun.spots.size() - trueRun.spots.size() / 5);
    EXPECT_GE(result.solutions.front().matched, real * 9 / 10) << "of " << real;
    ApplySolution(user, result.solutions.front());
    SimulationResult found;
    RunSimulation(user, found);
    EXPECT_GE(SharedSpots(trueRun.spots, found.spots, kSamePatternMm),
              kSamePatternShare * static_cast<double>(trueRun.spots.size()));
}

TEST(IndexInputs, TheDirectBeamAmongThePeaksIsPassedOver) {
    // A transmission pattern whose strongest peak is the direct beam leaking past the beam stop:
    // it has no diffraction direction, so it takes part in no pair and matches no spot.
    CParameterSet p = IndexCase("cubic", kData);
    SimulationResult run;
    RunSimulation(p, run);
    PeakList peaks = SyntheticPeaks(run);
    const IndexResult plain = IndexPeaks(p, peaks);
    peaks.insert(peaks.begin(), ObservedPeak{0, 0, 1e9});
    const IndexResult withBeam = IndexPeaks(p, peaks);
    ASSERT_FALSE(plain.solutions.empty());
    ASSERT_FALSE(withBeam.solutions.empty());
    EXPECT_EQ(withBeam.solutions.front().matched, plain.solutions.front().matched);
    EXPECT_EQ(withBeam.solutions.front().peaks, plain.solutions.front().peaks + 1);
    EXPECT_NE(withBeam.solutions.front().peak1, 0);
}

// Orientations related by a symmetry of the structure give one pattern; a lattice symmetry
// that the structure lacks, or a small turn, does not.
struct SameCase {
    const char* name;
    CrystalData crystal;
    std::array<std::array<double, 3>, 3> indexChange; // integer matrix N: b = a N
    double turnDeg;                                   // then turned about z' by this
    bool same;
};

class SamePatterns : public ::testing::TestWithParam<SameCase> {};

TEST_P(SamePatterns, ByTheStructuresSymmetry) {
    const SameCase& c = GetParam();
    CParameterSet p = SyntheticPattern(c.crystal, PatternSetup{}, kData);
    const Mat3 a = OrientationMatrix(p.m_Recip, 0, 0, 1, 1, 0, 0, 0, 12, -17, 33);
    Mat3 n{};
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            n[r][col] = c.indexChange[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)];
    const Mat3 b = Multiply(GoniometerRotation(4, c.turnDeg, 0, 0), Multiply(a, n));
    const double tol = 0.5 * std::acos(-1.0) / 180;
    EXPECT_EQ(SamePattern(p, b, a, tol), c.same);
    EXPECT_EQ(SamePattern(p, a, b, tol), c.same);
}

CrystalData GeneralCubic() {
    // A cubic cell whose atoms sit at general positions: the lattice has every cubic symmetry,
    // the structure none.
    return {"General", 6,
            6,         6,
            90,        90,
            90,        {{26, 0.1, 0.2, 0.35, 1}, {8, 0.6, 0.15, 0.8, 1}, {8, 0.3, 0.7, 0.55, 1}}};
}

constexpr std::array<std::array<double, 3>, 3> kFourfoldZ = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
constexpr std::array<std::array<double, 3>, 3> kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr std::array<std::array<double, 3>, 3> kThreefold = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};

INSTANTIATE_TEST_SUITE_P(
    Symmetry, SamePatterns,
    ::testing::Values(
        SameCase{"SiliconFourfold", Crystal("Silicon.struct"), kFourfoldZ, 0, true},
        SameCase{"SiliconThreefoldTurnedALittle", Crystal("Silicon.struct"), kThreefold, 0.2, true},
        SameCase{"GaAsFourfoldByFriedel", Crystal("GaAs.struct"), kFourfoldZ, 0, true},
        SameCase{"LatticeOnlySymmetry", GeneralCubic(), kFourfoldZ, 0, false},
        SameCase{"SiliconTurnedTooFar", Crystal("Silicon.struct"), kIdentity, 1.0, false}),
    [](const ::testing::TestParamInfo<SameCase>& info) { return info.param.name; });

TEST(IndexSymmetry, EquivalentCandidatesMergeIntoOneSolution) {
    // A cubic pattern lists each orientation of a peak pair 24 times over (its rotations);
    // they merge, so no two solutions show one pattern.
    CParameterSet p = IndexCase("cubic", kData);
    SimulationResult run;
    RunSimulation(p, run);
    const PeakList peaks = SyntheticPeaks(run);
    IndexOptions o;
    o.stopFraction = 2; // never stop early: every pair is tried
    o.maxPairs = 6;
    const IndexResult r = IndexPeaks(p, peaks, o);
    ASSERT_FALSE(r.solutions.empty());
    EXPECT_GT(r.solutions.front().merged, 1);
    const double tol = o.sameOrientationDeg * std::acos(-1.0) / 180;
    for (std::size_t i = 0; i < r.solutions.size(); ++i)
        for (std::size_t j = i + 1; j < r.solutions.size(); ++j)
            EXPECT_FALSE(SamePattern(p, r.solutions[i].orient, r.solutions[j].orient, tol))
                << i << " " << j;
}

// Peaks that cannot be indexed: each gives its message and no solution.
struct BadPeaksCase {
    const char* name;
    PeakList peaks;
    Message message;
};

class IndexBadPeaks : public ::testing::TestWithParam<BadPeaksCase> {};

TEST_P(IndexBadPeaks, GiveTheirMessage) {
    const BadPeaksCase& c = GetParam();
    CParameterSet p = IndexCase("cubic", kData);
    const IndexResult r = IndexPeaks(p, c.peaks);
    ASSERT_TRUE(r.message);
    EXPECT_EQ(*r.message, c.message);
    EXPECT_TRUE(r.solutions.empty());
}

PeakList NoisePeaks(int count) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> x(-95, 95), y(-70, 70);
    PeakList peaks;
    for (int i = 0; i < count; ++i) {
        const double px = x(rng), py = y(rng);
        peaks.push_back({px, py, 100.0 - i});
    }
    return peaks;
}

const double kNaN = std::nan("");

INSTANTIATE_TEST_SUITE_P(
    Refusals, IndexBadPeaks,
    ::testing::Values(BadPeaksCase{"NoPeaks", {}, NoPeaksMessage()},
                      BadPeaksCase{"OnePeak", {{10, 5, 1}}, OnePeakMessage()},
                      BadPeaksCase{"AllOnOneSpot",
                                   {{10, 5, 3}, {10.2, 5.1, 2}, {9.8, 4.9, 1}},
                                   PeaksOnOneSpotMessage(3, 0.5)},
                      BadPeaksCase{"NotANumber",
                                   {{10, 5, 3}, {kNaN, 5, 2}, {-20, 8, 1}},
                                   PeakNotANumberMessage(1)},
                      BadPeaksCase{"FewerThanASolutionMatches",
                                   {{10, 5, 3}, {-20, 8, 2}, {31, -4, 1}},
                                   TooFewPeaksMessage(6, 3)},
                      BadPeaksCase{"PureNoise", NoisePeaks(60), NoSolutionMessage(6, 60, 0.5)}),
    [](const ::testing::TestParamInfo<BadPeaksCase>& info) { return info.param.name; });

TEST(IndexMessages, SayWhatIsWrong) {
    EXPECT_EQ(PeaksOnOneSpotMessage(3, 0.5).text,
              "All 3 observed peaks lie within 0.5 mm of one spot: indexing needs at least two "
              "separate spots.");
    EXPECT_EQ(NoSolutionMessage(6, 60, 0.5).text,
              "No orientation found: no candidate places a spot within 0.5 mm of at least 6 of "
              "the 60 observed peaks. Check the crystal, the geometry (transmission or back "
              "reflection, distance, tilt, shift), the index limits and the tolerance.");
    EXPECT_EQ(PeakNotANumberMessage(1).text,
              "Peak 2 has no valid position: x and y must be finite numbers (mm).");
}

TEST(IndexWork, StopsWhenAskedAndStaysBounded) {
    CParameterSet p = IndexCase("cubic", kData);
    const PeakList noise = NoisePeaks(40);
    // Asked to stop at once: nothing found, no message, the search says it stopped.
    const IndexResult stopped =
        IndexPeaks(p, noise, {}, [](long long, long long) { return false; });
    EXPECT_TRUE(stopped.stopped);
    EXPECT_FALSE(stopped.message);
    EXPECT_EQ(stopped.pairsTried, 0);
    // Left alone on noise, it tries every pair of the peaks used and no more simulations than
    // allowed, and reports the progress of every pair.
    IndexOptions o;
    o.indexPeaks = 8;
    o.maxSimulations = 20;
    long long calls = 0, lastTotal = 0;
    const IndexResult r = IndexPeaks(p, noise, o, [&](long long, long long total) {
        ++calls;
        lastTotal = total;
        return true;
    });
    EXPECT_FALSE(r.stopped);
    EXPECT_LE(r.simulations, 20);
    EXPECT_EQ(lastTotal, 28);
    EXPECT_GE(calls, r.pairsTried);
    // A stop asked for during a long pair search (large limits) ends it there.
    o.limits = {15, 15, 15};
    int heard = 0;
    const IndexResult inside = IndexPeaks(p, noise, o, [&](long long done, long long) {
        EXPECT_EQ(done, 0);
        return ++heard < 3;
    });
    EXPECT_TRUE(inside.stopped);
    EXPECT_EQ(inside.pairsTried, 1);
    EXPECT_EQ(inside.simulations, 0);
}

TEST(IndexInputs, ACrystalIsNeeded) {
    CParameterSet p = IndexCase("cubic", kData);
    FreeCrystal(p);
    const IndexResult r = IndexPeaks(p, NoisePeaks(8));
    ASSERT_TRUE(r.message);
    EXPECT_EQ(*r.message, SimulateBlockMessage(SimulateBlock::NoCrystal));
}

} // namespace
} // namespace xelmor
