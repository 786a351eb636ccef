// The fit measure: one-to-one pairing nearest first within the radius, the bucketed search
// against a plain scan of every pair, the film position of a reflection against the run's
// spots, and the simulation at another orientation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "bench/index_cases.h"
#include "xelmor/core/film.h"
#include "xelmor/core/simulation.h"
#include "xelmor/index/match.h"

namespace xelmor {
namespace {

const std::string kData = XELMOR_DATA_DIR;

struct PairingCase {
    const char* name;
    std::vector<PointMm> peaks, spots;
    std::vector<std::pair<int, int>> pairs; // (peak, spot), by peak
    double rmsMm;
};

class MatchPairing : public ::testing::TestWithParam<PairingCase> {};

TEST_P(MatchPairing, OneToOneNearestFirst) {
    const PairingCase& c = GetParam();
    const MatchResult r = MatchPoints(PeakGrid(c.peaks, 0.5), c.spots);
    std::vector<std::pair<int, int>> pairs;
    for (const MatchedPair& p : r.pairs)
        pairs.push_back({p.peak, p.spot});
    EXPECT_EQ(pairs, c.pairs);
    EXPECT_EQ(r.matched, static_cast<int>(c.pairs.size()));
    EXPECT_EQ(r.peaks, static_cast<int>(c.peaks.size()));
    EXPECT_NEAR(r.rmsMm, c.rmsMm, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchPairing,
    ::testing::Values(
        // Two spots near one peak: the nearer takes it, the other stays alone.
        PairingCase{
            "TwoSpotsOnePeak", {{0, 0}}, {{0.4, 0, 1, 2, 3}, {0, 0.3, 4, 5, 6}}, {{0, 1}}, 0.3},
        // Two peaks near one spot: one pair only.
        PairingCase{"TwoPeaksOneSpot", {{0.2, 0}, {-0.1, 0}}, {{0, 0}}, {{1, 0}}, 0.1},
        // The nearest pair first, then the next among what is left.
        PairingCase{"Chain",
                    {{0, 0}, {0.7, 0}},
                    {{0.35, 0}, {1.0, 0}},
                    {{0, 0}, {1, 1}},
                    std::sqrt((0.35 * 0.35 + 0.3 * 0.3) / 2)},
        // The radius itself still pairs; beyond it nothing does.
        PairingCase{
            "OnAndBeyondTheRadius", {{0, 0}, {10, 10}}, {{0.5, 0}, {10, 10.5001}}, {{0, 0}}, 0.5},
        // A peak that is not a number pairs with nothing and still counts as a peak.
        PairingCase{"NotANumber", {{std::nan(""), 0}, {3, 3}}, {{3, 3.2}}, {{1, 0}}, 0.2},
        // Points beyond any film match nothing and leave the rest alone.
        PairingCase{"FarBeyondAnyFilm",
                    {{1e300, 0}, {-1e300, -1e300}, {1, 1}},
                    {{1e300, 0}, {1, 1.1}},
                    {{2, 1}},
                    0.1},
        PairingCase{"NoSpots", {{0, 0}}, {}, {}, 0}),
    [](const ::testing::TestParamInfo<PairingCase>& info) { return info.param.name; });

// The plain definition: every (peak, spot) within the radius, nearest first, ties by peak and
// spot index, each taken once.
std::vector<std::tuple<int, int>> PlainPairs(const std::vector<PointMm>& peaks,
                                             const std::vector<PointMm>& spots, double radius) {
    std::vector<std::tuple<double, int, int>> all;
    for (std::size_t p = 0; p < peaks.size(); ++p)
        for (std::size_t s = 0; s < spots.size(); ++s) {
            const double dx = peaks[p].x - spots[s].x, dy = peaks[p].y - spots[s].y;
            const double d2 = dx * dx + dy * dy;
            if (d2 <= radius * radius)
                all.push_back({d2, static_cast<int>(p), static_cast<int>(s)});
        }
    std::sort(all.begin(), all.end());
    std::vector<char> pu(peaks.size()), su(spots.size());
    std::vector<std::tuple<int, int>> pairs;
    for (const auto& [d2, p, s] : all) {
        if (pu[static_cast<std::size_t>(p)] || su[static_cast<std::size_t>(s)])
            continue;
        pu[static_cast<std::size_t>(p)] = su[static_cast<std::size_t>(s)] = 1;
        pairs.push_back({p, s});
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

TEST(MatchGrid, SameAsThePlainScan) {
    // Dense clusters where the radius holds several candidates, spread points, and a far outlier
    // that makes the buckets coarse; radii below, at and above the typical spacing.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> film(-100, 100), near(-0.6, 0.6);
    std::vector<PointMm> peaks, spots;
    for (int i = 0; i < 400; ++i) {
        const double x = film(rng), y = film(rng);
        peaks.push_back({x, y});
        spots.push_back({x + near(rng), y + near(rng)});
        if (i % 3 == 0)
            spots.push_back({film(rng), film(rng)});
    }
    peaks.push_back({5e5, -3e5});
    spots.push_back({5e5 + 0.1, -3e5});
    for (double radius : {0.1, 0.5, 2.0, 10.0}) {
        const MatchResult r = MatchPoints(PeakGrid(peaks, radius), spots);
        std::vector<std::tuple<int, int>> got;
        for (const MatchedPair& p : r.pairs)
            got.push_back({p.peak, p.spot});
        EXPECT_EQ(got, PlainPairs(peaks, spots, radius)) << radius;
    }
}

// The film position of a reflection is the run's, in every geometry.
struct PositionCase {
    const char* name;
    PatternSetup setup;
};

class MatchPosition : public ::testing::TestWithParam<PositionCase> {};

TEST_P(MatchPosition, IsTheRunsPosition) {
    CParameterSet p = SyntheticPattern(CrystalFromFile(kData + "/Silicon.struct").value(),
                                       GetParam().setup, kData);
    SimulationResult run;
    RunSimulation(p, run);
    ASSERT_FALSE(run.spots.empty());
    const FilmGeometry film = MakeFilmGeometry(p.m_TransOrBack, p.m_D, p.m_Tilt);
    for (const CDot& s : run.spots) {
        double x = 0, y = 0;
        ASSERT_TRUE(ReflectionOnFilmMm(run.orient, film, s.h, s.k, s.l, x, y));
        EXPECT_NEAR(x, s.x / 10, 1e-9);
        EXPECT_NEAR(y, s.y / 10, 1e-9);
    }
    // A plane facing away from the beam sends nothing to the film.
    const Vec3 G = LabVector(run.orient, run.spots[0].h, run.spots[0].k, run.spots[0].l);
    ASSERT_GT(G[2], 0);
    double x, y;
    EXPECT_FALSE(ReflectionOnFilmMm(run.orient, film, -run.spots[0].h, -run.spots[0].k,
                                    -run.spots[0].l, x, y));
}

PatternSetup Geometry(bool back, double distance, double tilt, double sx, double sy) {
    PatternSetup s;
    s.back = back;
    s.distanceMm = distance, s.tiltDeg = tilt, s.shiftXMm = sx, s.shiftYMm = sy;
    s.sequence = 2;
    s.rot1 = 9, s.rot2 = -14, s.rot3 = 23;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Geometries, MatchPosition,
    ::testing::Values(PositionCase{"Transmission", Geometry(false, 50, 0, 0, 0)},
                      PositionCase{"TransmissionTiltedShifted", Geometry(false, 40, 12, 5, -7)},
                      PositionCase{"BackReflection", Geometry(true, 30, 0, 0, 0)},
                      PositionCase{"BackTiltedShifted", Geometry(true, 35, -9, -4, 6)}),
    [](const ::testing::TestParamInfo<PositionCase>& info) { return info.param.name; });

TEST(MatchSimulator, AnotherOrientationAsTheProgramWouldRunIt) {
    // The simulator set to the orientation matrix of some rotation shows the pattern the
    // program shows at that rotation, with the absolute levels of the pattern it started from.
    PatternSetup s = Geometry(false, 50, 0, 0, 0);
    CParameterSet p =
        SyntheticPattern(CrystalFromFile(kData + "/Silicon.struct").value(), s, kData);
    SimulationResult first;
    RunSimulation(p, first); // normalises at the start orientation
    const double itrunc = p.m_Itrunc;

    PatternSimulator sim(p);
    CParameterSet turned = p;
    turned.m_Rot1 = 31, turned.m_Rot2 = 4, turned.m_Rot3 = -17;
    const Mat3 orient =
        OrientationMatrix(turned.m_Recip, turned.m_H, turned.m_K, turned.m_L, turned.m_h,
                          turned.m_k, turned.m_l, turned.m_RotCrystSeq, 31, 4, -17);
    ASSERT_TRUE(sim.SetOrientation(orient));
    const std::vector<CDot> spots = sim.Run();
    SimulationResult expected;
    RunSimulation(turned, expected);
    ASSERT_EQ(spots.size(), expected.spots.size());
    for (std::size_t i = 0; i < spots.size(); ++i) {
        EXPECT_EQ(spots[i].h, expected.spots[i].h);
        EXPECT_NEAR(spots[i].x, expected.spots[i].x, 1e-8);
        EXPECT_NEAR(spots[i].y, expected.spots[i].y, 1e-8);
        EXPECT_NEAR(spots[i].intensity, expected.spots[i].intensity,
                    1e-9 * expected.spots[i].intensity);
    }
    // Run after run the truncation stays where the start pattern put it.
    sim.Run();
    sim.Run();
    EXPECT_EQ(sim.Params().m_Itrunc, itrunc);

    // A pattern that is not normalised yet is normalised once, at its own orientation.
    PatternSimulator fresh(
        SyntheticPattern(CrystalFromFile(kData + "/Silicon.struct").value(), s, kData));
    EXPECT_EQ(fresh.Runs(), 1);
    fresh.Run();
    EXPECT_NEAR(fresh.Params().m_Itrunc, itrunc, 1e-9 * itrunc);
}

} // namespace
} // namespace xelmor
