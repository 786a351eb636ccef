// Several grains and phases in one pattern: two grains of one crystal are both found, a copper
// grain on a silicon substrate is told from it by the reflections one has and the other lacks
// (and its strain recovered), two phases of one lattice type are reported tied, a grain's peaks
// are its own, a grain seen again through the crystal's symmetry stays one grain, and grains
// are taken from seeds (a neighbouring image's) when these fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bench/index_cases.h"
#include "xelmor/core/simulation.h"
#include "xelmor/index/grains.h"
#include "xelmor/index/index_messages.h"
#include "xelmor/index/strain.h"

namespace xelmor {
namespace {

const std::string kData = XELMOR_DATA_DIR;

double Largest(const Mat3& m) {
    double v = 0;
    for (const auto& row : m)
        for (double x : row)
            v = std::max(v, std::fabs(x));
    return v;
}

std::vector<Phase> Phases(const GrainsCase& c) {
    std::vector<Phase> phases = {{"Silicon.struct", c.user}};
    for (const CrystalData& crystal : c.phases)
        phases.push_back(MakePhase(c.user, crystal, crystal.name + ".struct"));
    return phases;
}

// The grain of each observed peak: the truth whose spot lies within the radius, -1 for none.
std::vector<int> TrueGrainOfPeaks(const GrainsCase& c, double radiusMm) {
    std::vector<int> owner(c.peaks.size(), -1);
    for (std::size_t t = 0; t < c.truths.size(); ++t) {
        SimulationResult run;
        CParameterSet truth = c.truths[t];
        RunSimulation(truth, run);
        const MatchResult m = MatchPeaks(run.spots, c.peaks, {radiusMm});
        for (const MatchedPair& pr : m.pairs)
            owner[static_cast<std::size_t>(pr.peak)] = static_cast<int>(t);
    }
    return owner;
}

GrainOptions WithStrain(int grains) {
    GrainOptions o;
    o.grains = grains;
    o.refine = true;
    o.refinement.strain = true;
    return o;
}

// Each grain claims peaks of one true grain (nearly all of them), no peak twice; returns the
// true grain of each found grain.
std::vector<int> CheckClaims(const GrainsCase& c, const GrainsResult& r) {
    const std::vector<int> owner = TrueGrainOfPeaks(c, 0.2);
    std::vector<int> claims(c.peaks.size(), 0), truthOf;
    for (const Grain& g : r.grains) {
        std::vector<int> votes(c.truths.size(), 0);
        for (int i : g.peaks) {
            ++claims[static_cast<std::size_t>(i)];
            if (owner[static_cast<std::size_t>(i)] >= 0)
                ++votes[static_cast<std::size_t>(owner[static_cast<std::size_t>(i)])];
        }
        const auto top = std::max_element(votes.begin(), votes.end());
        truthOf.push_back(static_cast<int>(top - votes.begin()));
        EXPECT_GE(*top, static_cast<int>(g.peaks.size()) * 95 / 100);
        const int own = static_cast<int>(std::count(owner.begin(), owner.end(), truthOf.back()));
        EXPECT_GE(static_cast<int>(g.peaks.size()), own * 9 / 10);
        EXPECT_EQ(g.matched, static_cast<int>(g.peaks.size()));
    }
    for (int n : claims)
        EXPECT_LE(n, 1);
    return truthOf;
}

TEST(Grains, TwoGrainsOfOneCrystalAreBothFound) {
    const GrainsCase c = TwoGrainCase("two-silicon", kData);
    const GrainsResult r = IndexGrains(Phases(c), c.peaks, WithStrain(3));
    ASSERT_FALSE(r.message) << r.message->text;
    // A third grain is not made up of the spurious peaks left.
    ASSERT_EQ(r.grains.size(), 2u);
    const std::vector<int> truthOf = CheckClaims(c, r);
    EXPECT_NE(truthOf[0], truthOf[1]);
    for (const Grain& g : r.grains) {
        EXPECT_EQ(g.phase, 0);
        EXPECT_TRUE(g.tied.empty());
        ASSERT_TRUE(g.refined && g.refined->strain);
        EXPECT_LT(Largest(g.refined->strain->lab), 0.2); // unstrained
    }
}

TEST(Grains, ACopperGrainOnSiliconIsToldFromTheSubstrate) {
    const GrainsCase c = TwoGrainCase("copper-on-silicon", kData);
    const GrainsResult r = IndexGrains(Phases(c), c.peaks, WithStrain(2));
    ASSERT_FALSE(r.message) << r.message->text;
    ASSERT_EQ(r.grains.size(), 2u);
    const std::vector<int> truthOf = CheckClaims(c, r);
    const CrystalData cu = CopperCrystal();
    const CParameterSet& strained = c.truths[1];
    const Mat3 crystal = DeviatoricStrain({cu.a, cu.b, cu.c, cu.alpha, cu.beta, cu.gamma},
                                          {strained.m_a, strained.m_b, strained.m_c,
                                           strained.m_alpha, strained.m_beta, strained.m_gamma});
    // Copper's setting is the solution's, one of the cube's 24: the lab frame is compared.
    const Mat3 truth = StrainInLab(
        crystal,
        OrientationMatrix(strained.m_Recip, strained.m_H, strained.m_K, strained.m_L, strained.m_h,
                          strained.m_k, strained.m_l, strained.m_RotCrystSeq, strained.m_Rot1,
                          strained.m_Rot2, strained.m_Rot3),
        strained.m_Recip);
    for (std::size_t i = 0; i < 2; ++i) {
        const Grain& g = r.grains[i];
        // Silicon is phase 0 and the first truth, copper phase 1 and the second.
        EXPECT_EQ(g.phase, truthOf[i]);
        EXPECT_TRUE(g.tied.empty());
        ASSERT_TRUE(g.refined && g.refined->strain);
        const StrainReport& s = *g.refined->strain;
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                EXPECT_NEAR(s.lab[a][b], g.phase == 1 ? 1e3 * truth[a][b] : 0, 0.2) << a << b;
    }
    EXPECT_GT(Largest(truth), 1.5e-3);
}

// Strong peaks of nothing the phases have (dust, zingers) outnumber the second grain's strong
// peaks among the strongest the search starts from; the grain is still found, from more of them,
// with its phase, and the strong strays are claimed by no grain.
TEST(Grains, AGrainAmongStrongStrayPeaksIsFound) {
    GrainsCase c = TwoGrainCase("copper-on-silicon", kData);
    const std::vector<int> owner = TrueGrainOfPeaks(c, 0.2);
    double copperTop = 0;
    for (std::size_t i = 0; i < c.peaks.size(); ++i)
        if (owner[i] == 1)
            copperTop = std::max(copperTop, c.peaks[i].intensity);
    // 30 strays between a tenth and half of the copper grain's strongest peak, on a grid over the
    // film that keeps them off the grains' spots.
    const std::size_t real = c.peaks.size();
    for (int i = 0; i < 30; ++i) {
        const double x = -85 + 170.0 * ((i * 7) % 30) / 29, y = -60 + 120.0 * ((i * 11) % 30) / 29;
        bool clear = true;
        for (std::size_t j = 0; j < real; ++j)
            clear = clear && std::hypot(c.peaks[j].x - x, c.peaks[j].y - y) > 2;
        if (clear)
            c.peaks.push_back({x, y, copperTop * (0.1 + 0.4 * ((i * 13) % 30) / 29)});
    }
    std::stable_sort(
        c.peaks.begin(), c.peaks.end(),
        [](const ObservedPeak& a, const ObservedPeak& b) { return a.intensity > b.intensity; });
    const GrainsResult r = IndexGrains(Phases(c), c.peaks, WithStrain(2));
    ASSERT_FALSE(r.message) << r.message->text;
    ASSERT_EQ(r.grains.size(), 2u);
    const std::vector<int> truthOf = CheckClaims(c, r);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(r.grains[i].phase, truthOf[i]);
    EXPECT_NE(truthOf[0], truthOf[1]);
}

// Seeds tried before the search: the grains' own orientations (copper's as its strained
// refinement reports it) are taken with their strain and no search; a seed of a grain not in the
// beam is refused and the search finds the grain; a seed given twice makes one grain.
TEST(Grains, SeedsAreTakenWhenTheyFitAndRefusedWhenNot) {
    const GrainsCase c = TwoGrainCase("copper-on-silicon", kData);
    const GrainIndexer indexer(Phases(c), WithStrain(2));
    const GrainsResult searched = indexer.Index(c.peaks);
    ASSERT_EQ(searched.grains.size(), 2u);
    const Grain& si = searched.grains[0];
    const Grain& cu = searched.grains[1];
    ASSERT_EQ(si.phase, 0);
    ASSERT_EQ(cu.phase, 1);
    // An orientation of no grain here: copper turned far from its own.
    const Mat3 away = Multiply(GoniometerRotation(0, 25, -30, 40), cu.orient);
    const GrainSeed siSeed{0, si.orient, si.matched / 2}, cuSeed{1, cu.orient, cu.matched / 2};
    const struct {
        const char* name;
        std::vector<GrainSeed> seeds;
        std::vector<int> seedOf; // of each grain found, in order: its seed or -1
    } cases[] = {
        {"both", {siSeed, cuSeed}, {0, 1}},
        {"copper first", {cuSeed, siSeed}, {0, 1}},
        {"one not in the beam", {siSeed, {1, away, cu.matched / 2}}, {0, -1}},
        {"one twice", {siSeed, siSeed}, {0, -1}},
    };
    for (const auto& k : cases) {
        const GrainsResult r = indexer.Index(c.peaks, k.seeds);
        ASSERT_FALSE(r.message) << k.name << ": " << r.message->text;
        ASSERT_EQ(r.grains.size(), 2u) << k.name;
        ASSERT_EQ(r.seedMatched.size(), k.seeds.size()) << k.name;
        // A peak belongs to one grain. (A strained grain taken from its seed claims a few of its
        // peaks fewer than the search's, so the search's share is not asked of it.)
        std::vector<int> claims(c.peaks.size(), 0);
        for (const Grain& g : r.grains)
            for (int i : g.peaks)
                EXPECT_EQ(++claims[static_cast<std::size_t>(i)], 1) << k.name;
        for (std::size_t i = 0; i < 2; ++i) {
            const Grain& g = r.grains[i];
            EXPECT_EQ(g.seed, k.seedOf[i]) << k.name << " " << i;
            EXPECT_EQ(g.indexed.solutions.empty(), g.seed >= 0) << k.name << " " << i;
            // Each grain has the same phase and strain, however it was found.
            const Grain& same = g.phase == 0 ? si : cu;
            ASSERT_TRUE(g.refined && g.refined->strain) << k.name;
            EXPECT_NEAR(Largest(g.refined->strain->lab), Largest(same.refined->strain->lab), 0.1)
                << k.name << " " << i;
            if (g.seed >= 0) {
                EXPECT_EQ(g.phase, k.seeds[static_cast<std::size_t>(g.seed)].phase) << k.name;
                EXPECT_EQ(r.seedMatched[static_cast<std::size_t>(g.seed)], g.matched) << k.name;
            }
        }
    }
}

// Silicon and gallium arsenide share a lattice type: a grain of either is explained as well by
// both, and the other is reported, whichever comes first.
TEST(Grains, PhasesOfOneLatticeTypeAreReportedTied) {
    CParameterSet truth = IndexCase("cubic", kData);
    SimulationResult run;
    RunSimulation(truth, run);
    SyntheticPeakOptions po;
    po.noiseMm = 0.03;
    po.spurious = 0;
    const PeakList peaks = SyntheticPeaks(run, po);
    CParameterSet user = truth;
    user.m_Rot1 = user.m_Rot2 = user.m_Rot3 = 0;
    const CrystalData gaas = CrystalFromFile(kData + "/GaAs.struct").value_or(CrystalData{});
    const Phase si{"Silicon.struct", user};
    const Phase ga = MakePhase(user, gaas, "GaAs.struct");
    const Phase cu = MakePhase(user, CopperCrystal(), "Copper.struct");
    for (const std::vector<Phase>& phases :
         {std::vector<Phase>{si, ga, cu}, std::vector<Phase>{ga, cu, si}}) {
        const GrainsResult r = IndexGrains(phases, peaks, GrainOptions{});
        ASSERT_EQ(r.grains.size(), 1u);
        const Grain& g = r.grains[0];
        // The first of the two tied phases is taken; copper, with strong spots where nothing
        // was observed, is not tied.
        EXPECT_EQ(phases[static_cast<std::size_t>(g.phase)].name,
                  phases[0].name == "GaAs.struct" ? "GaAs.struct" : "Silicon.struct");
        ASSERT_EQ(g.tied.size(), 1u);
        EXPECT_EQ(phases[static_cast<std::size_t>(g.tied[0])].name,
                  phases[0].name == "GaAs.struct" ? "Silicon.struct" : "GaAs.struct");
    }
}

// Every spot observed twice, 0.08 mm apart (a split peak): the copies left once the grain has
// taken one of each index the same grain again, in some symmetric setting; it stays one grain
// that holds both copies.
TEST(Grains, AGrainFoundAgainThroughTheSymmetryStaysOne) {
    CParameterSet truth = IndexCase("cubic", kData);
    SimulationResult run;
    RunSimulation(truth, run);
    SyntheticPeakOptions po;
    po.noiseMm = 0.01;
    po.spurious = 0;
    PeakList peaks = SyntheticPeaks(run, po);
    const std::size_t n = peaks.size();
    for (std::size_t i = 0; i < n; ++i)
        peaks.push_back({peaks[i].x + 0.08, peaks[i].y, peaks[i].intensity * 0.9});
    SortStrongestFirst(peaks);
    CParameterSet user = truth;
    user.m_Rot1 = user.m_Rot2 = user.m_Rot3 = 0;
    GrainOptions o;
    o.grains = 3;
    const GrainsResult r = IndexGrains({{"Silicon.struct", user}}, peaks, o);
    ASSERT_FALSE(r.message) << r.message->text;
    ASSERT_EQ(r.grains.size(), 1u);
    EXPECT_GE(r.grains[0].peaks.size(), 2 * n * 9 / 10);
    EXPECT_LE(r.grains[0].matched, static_cast<int>(n));
}

TEST(Grains, TooFewPeaksForAGrainAreSaid) {
    CParameterSet truth = IndexCase("cubic", kData);
    SimulationResult run;
    RunSimulation(truth, run);
    PeakList peaks = SyntheticPeaks(run);
    peaks.resize(7);
    const GrainsResult r = IndexGrains({{"Silicon.struct", truth}}, peaks, GrainOptions{});
    EXPECT_TRUE(r.grains.empty());
    ASSERT_TRUE(r.message);
    EXPECT_EQ(*r.message, TooFewPeaksMessage(8, 7));
}

} // namespace
} // namespace xelmor
