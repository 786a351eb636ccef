// Refining the cell's shape: a grain simulated with a distorted cell gives back its deviatoric
// strain (crystal and lab frame) from noise-free and from noisy peaks, an unstrained grain gives
// about zero, a hexagonal grain works as a cubic one, the lab-frame tensor of a cubic grain does
// not depend on which symmetry-equivalent setting the refinement starts from, and too few
// matched peaks are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/index_cases.h"
#include "xelmor/core/lut.h"
#include "xelmor/core/simulation.h"
#include "xelmor/index/apply.h"
#include "xelmor/index/index_messages.h"
#include "xelmor/index/refine.h"
#include "xelmor/index/strain.h"

namespace xelmor {
namespace {

const std::string kData = XELMOR_DATA_DIR;
const std::string kStruct = std::string(XELMOR_TEST_DATA) + "/struct/";
const double kPi = std::acos(-1.0);

// Strain components in 1e-3.
constexpr double kNoiseFreeStrain = 0.02;
constexpr double kNoisyStrain = 0.2;
// Two settings of one cubic grain agree as closely as a noise-free refinement recovers the
// strain: the tensor is linear in the cell's change, so settings differ in terms of second order
// (about 1e-5 for a strain of 3e-3).
constexpr double kSettingsAgree = 0.02;

// The direct basis of a cell placed with a along x and b in the x-y plane, built here from the
// cell's lengths and angles.
Mat3 Direct(const CellParameters& c) {
    const double d = kPi / 180;
    const double ca = std::cos(c[3] * d), cb = std::cos(c[4] * d), cg = std::cos(c[5] * d),
                 sg = std::sin(c[5] * d);
    const double cy = (ca - cb * cg) / sg;
    const double cz = std::sqrt(1 - cb * cb - cy * cy);
    return {{{c[0], c[1] * cg, c[2] * cb}, {0, c[1] * sg, c[2] * cy}, {0, 0, c[2] * cz}}};
}

Mat3 Transposed(const Mat3& m) {
    Mat3 t{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t[r][c] = m[c][r];
    return t;
}

// The deviatoric strain (1e-3) of `strained` against `reference`: F = A A0^-1, symmetric part
// minus the identity, less a third of its trace.
Mat3 TrueStrain(const CellParameters& reference, const CellParameters& strained) {
    const Mat3 a0 = Direct(reference);
    const Mat3 f = Multiply(Direct(strained), Inverse3(a0));
    Mat3 e{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            e[r][c] = (f[r][c] + f[c][r]) / 2 - (r == c);
    const double mean = (e[0][0] + e[1][1] + e[2][2]) / 3;
    for (int r = 0; r < 3; ++r) {
        e[r][r] -= mean;
        for (int c = 0; c < 3; ++c)
            e[r][c] *= 1e3;
    }
    return e;
}

// The same tensor in the lab frame of a pattern: U e U^T with U its orientation times the
// inverse of its reciprocal basis.
Mat3 InLab(const Mat3& e, const CParameterSet& p) {
    const Mat3 o = OrientationMatrix(p.m_Recip, p.m_H, p.m_K, p.m_L, p.m_h, p.m_k, p.m_l,
                                     p.m_RotCrystSeq, p.m_Rot1, p.m_Rot2, p.m_Rot3);
    const Mat3 u = Multiply(o, Inverse3(ReciprocalMatrix(p.m_Recip)));
    return Multiply(Multiply(u, e), Transposed(u));
}

double Largest(const Mat3& m) {
    double v = 0;
    for (const auto& row : m)
        for (double x : row)
            v = std::max(v, std::fabs(x));
    return v;
}

Mat3 Difference(const Mat3& a, const Mat3& b) {
    Mat3 d{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            d[r][c] = a[r][c] - b[r][c];
    return d;
}

CrystalData Crystal(const std::string& name) {
    const std::string path = name == "Silicon.struct" ? kData + "/" + name : kStruct + name;
    std::optional<CrystalData> c = CrystalFromFile(path);
    EXPECT_TRUE(c) << path;
    return c.value_or(CrystalData{});
}

// A grain of `crystal` whose cell is changed by the given amounts (a held), recorded as the
// program simulates it; the user's pattern has the reference cell in the true orientation.
struct StrainedGrain {
    CParameterSet truth, user;
    PeakList peaks;
};

StrainedGrain MakeGrain(const CrystalData& reference, const CellParameters& change, double noiseMm,
                        const PatternSetup& setup) {
    CrystalData strained = reference;
    strained.b = reference.b + change[1];
    strained.c = reference.c + change[2];
    strained.alpha += change[3], strained.beta += change[4], strained.gamma += change[5];
    StrainedGrain g;
    g.truth = SyntheticPattern(strained, setup, kData);
    g.user = SyntheticPattern(reference, setup, kData);
    // The user's planes are those of the truth: the same orientation but for the strain.
    g.user.m_h = g.truth.m_h, g.user.m_k = g.truth.m_k, g.user.m_l = g.truth.m_l;
    SimulationResult run;
    RunSimulation(g.truth, run);
    SyntheticPeakOptions po;
    po.noiseMm = noiseMm;
    if (noiseMm == 0)
        po.missing = po.spurious = 0;
    g.peaks = SyntheticPeaks(run, po);
    RunSimulation(g.user, run);
    return g;
}

PatternSetup Recorded(double r1, double r2, double r3) {
    PatternSetup s;
    s.distanceMm = 40;
    s.rot1 = r1, s.rot2 = r2, s.rot3 = r3;
    s.truncate = 0.0003;
    return s;
}

RefineOptions Strain() {
    RefineOptions o;
    o.strain = true;
    return o;
}

struct StrainCase {
    const char* name;
    const char* crystal;
    CellParameters change; // added to b, c (Angstrom) and the three angles (degrees)
    double noiseMm;
    double tolerance; // 1e-3
};

class RecoverStrain : public ::testing::TestWithParam<StrainCase> {};

TEST_P(RecoverStrain, InTheCrystalAndTheLabFrame) {
    const StrainCase& c = GetParam();
    const CrystalData reference = Crystal(c.crystal);
    StrainedGrain g = MakeGrain(reference, c.change, c.noiseMm, Recorded(12, -17, 33));
    const RefineResult r = RefinePattern(g.user, g.peaks, Strain());
    ASSERT_FALSE(r.message) << r.message->text;
    ASSERT_TRUE(r.strain);
    const CellParameters ref = {reference.a,     reference.b,    reference.c,
                                reference.alpha, reference.beta, reference.gamma};
    const CellParameters strained = {g.truth.m_a,     g.truth.m_b,    g.truth.m_c,
                                     g.truth.m_alpha, g.truth.m_beta, g.truth.m_gamma};
    const Mat3 crystal = TrueStrain(ref, strained);
    const Mat3 lab = InLab(crystal, g.truth);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(r.strain->crystal[i][j], crystal[i][j], c.tolerance) << i << j;
            EXPECT_NEAR(r.strain->lab[i][j], lab[i][j], c.tolerance) << i << j;
            if (c.noiseMm > 0) {
                // Honest uncertainties: the error lies within a few of them, and they are
                // not inflated past the tolerance.
                EXPECT_LE(std::fabs(r.strain->lab[i][j] - lab[i][j]),
                          5 * r.strain->labSigma[i][j] + 1e-6)
                    << i << j;
                EXPECT_LT(r.strain->labSigma[i][j], c.tolerance);
            }
        }
    // The deviatoric part has no trace; the lattice is reported with a held.
    EXPECT_NEAR(r.strain->crystal[0][0] + r.strain->crystal[1][1] + r.strain->crystal[2][2], 0,
                1e-9);
    EXPECT_DOUBLE_EQ(r.strain->lattice[0], reference.a);
    EXPECT_NEAR(r.strain->lattice[1], strained[1], reference.a * 1e-3 * c.tolerance * 3);
    std::vector<std::string> names;
    for (const RefinedValue& v : r.parameters)
        names.push_back(v.name);
    EXPECT_EQ(names, (std::vector<std::string>{"rot1", "rot2", "rot3", "b_over_a", "c_over_a",
                                               "alpha", "beta", "gamma"}));

    // Set into the parameter set, the next run is the strained pattern.
    ApplyRefinement(g.user, r);
    EXPECT_NEAR(g.user.m_gamma, g.truth.m_gamma, 0.02);
    SimulationResult refined, truth;
    RunSimulation(g.user, refined);
    RunSimulation(g.truth, truth);
    PeakList trueSpots;
    for (const CDot& s : truth.spots)
        trueSpots.push_back({s.x / 10, s.y / 10, s.intensity});
    const MatchResult same = MatchPeaks(refined.spots, trueSpots, {0.1});
    EXPECT_GE(same.matched, static_cast<int>(truth.spots.size()) * 97 / 100);
    EXPECT_LT(same.rmsMm, c.noiseMm > 0 ? 0.02 : 0.001);
}

INSTANTIATE_TEST_SUITE_P(
    Grains, RecoverStrain,
    ::testing::Values(
        // c/a 3e-3 longer: (-1, -1, 2)e-3 on the diagonal.
        StrainCase{"SiliconTetragonal",
                   "Silicon.struct",
                   {0, 0, 5.431 * 3e-3, 0, 0, 0},
                   0,
                   kNoiseFreeStrain},
        StrainCase{"SiliconGeneral",
                   "Silicon.struct",
                   {0, 0.012, -0.009, 0.15, -0.12, 0.17},
                   0,
                   kNoiseFreeStrain},
        StrainCase{"SiliconGeneralNoisy",
                   "Silicon.struct",
                   {0, 0.012, -0.009, 0.15, -0.12, 0.17},
                   0.03,
                   kNoisyStrain},
        StrainCase{
            "SiliconUnstrainedNoisy", "Silicon.struct", {0, 0, 0, 0, 0, 0}, 0.03, kNoisyStrain},
        StrainCase{"ZincOxideHexagonal",
                   "ZnO.struct",
                   {0, 0.006, 0.016, 0.09, 0, -0.15},
                   0,
                   kNoiseFreeStrain},
        StrainCase{"ZincOxideHexagonalNoisy",
                   "ZnO.struct",
                   {0, 0.006, 0.016, 0.09, 0, -0.15},
                   0.03,
                   kNoisyStrain}),
    [](const ::testing::TestParamInfo<StrainCase>& info) { return info.param.name; });

TEST(StrainDefinition, ATetragonalCellHasTheTextbookTensor) {
    const Mat3 e = DeviatoricStrain({5, 5, 5, 90, 90, 90}, {5, 5, 5.015, 90, 90, 90});
    const Mat3 expected = {{{-1e-3, 0, 0}, {0, -1e-3, 0}, {0, 0, 2e-3}}};
    EXPECT_LT(Largest(Difference(e, expected)), 1e-12);
}

// A cubic grain's pattern is the same in every setting its symmetry allows: started from each,
// the refinement reports other crystal-frame tensors but one lab-frame tensor.
TEST(StrainSettings, TheLabTensorOfACubicGrainIsTheSameInEverySetting) {
    const CrystalData si = Crystal("Silicon.struct");
    StrainedGrain g =
        MakeGrain(si, {0, 0.012, -0.009, 0.15, -0.12, 0.17}, 0, Recorded(12, -17, 33));
    const Mat3 start = OrientationMatrix(g.user.m_Recip, g.user.m_H, g.user.m_K, g.user.m_L,
                                         g.user.m_h, g.user.m_k, g.user.m_l, g.user.m_RotCrystSeq,
                                         g.user.m_Rot1, g.user.m_Rot2, g.user.m_Rot3);
    // Proper rotations of the cube: the identity, a four-fold, a three-fold and a two-fold axis.
    const std::vector<Mat3> settings = {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                                        {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
                                        {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},
                                        {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}};
    std::vector<StrainReport> reports;
    for (const Mat3& n : settings) {
        CParameterSet user = g.user;
        const std::optional<RowOrientation> sh = SurfaceAndHorizontalOf(Multiply(start, n));
        ASSERT_TRUE(sh);
        user.m_H = sh->H, user.m_K = sh->K, user.m_L = sh->L;
        user.m_h = sh->h, user.m_k = sh->k, user.m_l = sh->l;
        user.m_Rot1 = user.m_Rot2 = user.m_Rot3 = 0;
        const RefineResult r = RefinePattern(user, g.peaks, Strain());
        ASSERT_FALSE(r.message) << r.message->text;
        reports.push_back(*r.strain);
    }
    for (std::size_t i = 1; i < reports.size(); ++i) {
        EXPECT_LT(Largest(Difference(reports[i].lab, reports[0].lab)), kSettingsAgree) << i;
        EXPECT_GT(Largest(Difference(reports[i].crystal, reports[0].crystal)), 0.5) << i;
    }
}

TEST(StrainRefusal, TooFewMatchedPeaksForEightParameters) {
    StrainedGrain g =
        MakeGrain(Crystal("Silicon.struct"), {0, 0, 0, 0, 0, 0}, 0, Recorded(12, -17, 33));
    g.peaks.resize(8);
    const RefineResult r = RefinePattern(g.user, g.peaks, Strain());
    ASSERT_TRUE(r.message);
    EXPECT_EQ(*r.message, TooFewMatchesMessage(8, 9, 8, 1.5));
    EXPECT_EQ(r.message->text, "Too few matched peaks to refine 8 parameters: at least 9 observed "
                               "peaks must lie within 1.5 mm of a simulated spot, and 8 do.");
}

} // namespace
} // namespace xelmor
