// The crystal's rotations as its Laue pattern shows them: the proper rotations of each Laue
// class, fewer when the atoms break the lattice's symmetry; the misorientation of two
// orientations is the smallest rotation between them over those rotations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/cases.h"
#include "bench/index_cases.h"
#include "xelmor/core/geometry.h"
#include "xelmor/core/lattice.h"
#include "xelmor/index/crystal_rotations.h"

namespace xelmor {
namespace {

const std::string kData = XELMOR_DATA_DIR;
const std::string kStruct = std::string(XELMOR_TEST_DATA) + "/struct/";
const double kPi = std::acos(-1.0);
constexpr double kAngleTolDeg = 1e-7;

CParameterSet PatternOf(const CrystalData& crystal) {
    PatternSetup setup;
    setup.rot1 = 12, setup.rot2 = -17, setup.rot3 = 33;
    return SyntheticPattern(crystal, setup, kData);
}

CrystalData FromFile(const std::string& path) {
    const std::optional<CrystalData> c = CrystalFromFile(path);
    EXPECT_TRUE(c) << path;
    return c.value_or(CrystalData{});
}

// A cubic lattice whose atoms stand at general positions: the structure keeps no symmetry.
CrystalData CubicLatticeWithoutSymmetry() {
    return {"Cubic P1", 6.0, 6.0, 6.0, 90, 90, 90, CubicCellAtoms(6)};
}

// Space group P2 (the two-fold axis along b): every atom with its copy at -x, y, -z.
CrystalData Monoclinic() {
    return {"Monoclinic",
            5.5,
            7.1,
            6.2,
            90,
            104,
            90,
            {{20, 0.12, 0.31, 0.07, 1},
             {20, 0.88, 0.31, 0.93, 1},
             {8, 0.41, 0.18, 0.66, 1},
             {8, 0.59, 0.18, 0.34, 1}}};
}

struct RotationCase {
    std::string name;
    CrystalData crystal;
    std::size_t rotations;
};

void PrintTo(const RotationCase& c, std::ostream* os) {
    *os << c.name;
}

class CrystalRotationCount : public ::testing::TestWithParam<RotationCase> {};

// Laue classes m-3m (silicon, and gallium arsenide, whose -43m is centrosymmetric to the
// pattern), 6/mmm (zinc oxide, 6mm), 2/m and -1; a cubic lattice with atoms of no symmetry has
// the triclinic pattern's rotation alone. Every rotation keeps the lattice: an orthogonal
// change of basis in the crystal frame.
TEST_P(CrystalRotationCount, LaueClassRotations) {
    const RotationCase& c = GetParam();
    const CParameterSet p = PatternOf(c.crystal);
    const std::vector<Mat3> rotations = CrystalRotations(p);
    ASSERT_EQ(rotations.size(), c.rotations);
    EXPECT_EQ(rotations.front(), (Mat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
    for (std::size_t i = 0; i < rotations.size(); ++i) {
        EXPECT_NEAR(Determinant(rotations[i]), 1, 1e-12);
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(rotations[i], rotations[j]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Crystals, CrystalRotationCount,
    ::testing::Values(RotationCase{"silicon", FromFile(kData + "/Silicon.struct"), 24},
                      RotationCase{"gallium_arsenide", FromFile(kStruct + "GaAs.struct"), 24},
                      RotationCase{"zinc_oxide", FromFile(kStruct + "ZnO.struct"), 12},
                      RotationCase{"monoclinic", Monoclinic(), 2},
                      RotationCase{"triclinic", TriclinicCrystal(), 1},
                      RotationCase{"cubic_lattice_no_symmetry", CubicLatticeWithoutSymmetry(), 1}),
    [](const ::testing::TestParamInfo<RotationCase>& info) { return info.param.name; });

// The rotation by `deg` about the unit vector u (Rodrigues).
Mat3 AxisRotation(Vec3 u, double deg) {
    const double n = std::sqrt(Dot(u, u));
    for (double& v : u)
        v /= n;
    const double t = deg * kPi / 180, c = std::cos(t), s = std::sin(t);
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = (i == j ? c : 0) + (1 - c) * u[i] * u[j];
    r[0][1] -= s * u[2], r[0][2] += s * u[1];
    r[1][0] += s * u[2], r[1][2] -= s * u[0];
    r[2][0] -= s * u[1], r[2][1] += s * u[0];
    return r;
}

Mat3 OrientOf(const CParameterSet& p) {
    return OrientationMatrix(p.m_Recip, p.m_H, p.m_K, p.m_L, p.m_h, p.m_k, p.m_l, p.m_RotCrystSeq,
                             p.m_Rot1, p.m_Rot2, p.m_Rot3);
}

// The lab direction of the crystal's c* (for these crystals the direct c axis).
Vec3 CAxis(const Mat3& orient) {
    return {orient[0][2], orient[1][2], orient[2][2]};
}

struct TurnCase {
    std::string name;
    CrystalData crystal;
    bool aboutC;     // about the c axis, else about a general lab direction
    double turnDeg;  // the rotation applied
    double expected; // the misorientation
};

void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.name;
}

class Misorientation : public ::testing::TestWithParam<TurnCase> {};

// A turn about the c axis by a symmetry's angle leaves no misorientation; by less, the rest to
// the nearest symmetric orientation; a turn about a general direction keeps its angle when it is
// smaller than half the symmetry's turns, and a triclinic crystal keeps every angle.
TEST_P(Misorientation, SmallestOverTheSymmetry) {
    const TurnCase& c = GetParam();
    const CParameterSet p = PatternOf(c.crystal);
    const std::vector<Mat3> rotations = CrystalRotations(p);
    const Mat3 a = OrientOf(p);
    const Vec3 axis = c.aboutC ? CAxis(a) : Vec3{0.3, -0.5, 0.81};
    const Mat3 b = Multiply(AxisRotation(axis, c.turnDeg), a);
    EXPECT_NEAR(MisorientationDeg(a, b, rotations), c.expected, kAngleTolDeg);
    EXPECT_NEAR(MisorientationDeg(b, a, rotations), c.expected, kAngleTolDeg);
    // The equivalent of b nearest to a lies the misorientation away from a, and gives b's
    // pattern: b and it differ by no rotation over the symmetry.
    const Mat3 nearest = NearestEquivalent(b, a, rotations);
    EXPECT_NEAR(MisorientationDeg(nearest, a, {}), c.expected, kAngleTolDeg);
    EXPECT_NEAR(MisorientationDeg(nearest, b, rotations), 0, kAngleTolDeg);
}

INSTANTIATE_TEST_SUITE_P(
    Turns, Misorientation,
    ::testing::Values(
        TurnCase{"cubic_90_about_c", FromFile(kData + "/Silicon.struct"), true, 90, 0},
        TurnCase{"cubic_45_about_c", FromFile(kData + "/Silicon.struct"), true, 45, 45},
        TurnCase{"cubic_100_about_c", FromFile(kData + "/Silicon.struct"), true, 100, 10},
        TurnCase{"cubic_3_general", FromFile(kData + "/Silicon.struct"), false, 3, 3},
        TurnCase{"hexagonal_60_about_c", FromFile(kStruct + "ZnO.struct"), true, 60, 0},
        TurnCase{"hexagonal_90_about_c", FromFile(kStruct + "ZnO.struct"), true, 90, 30},
        TurnCase{"cubic_lattice_no_symmetry_90_about_c", CubicLatticeWithoutSymmetry(), true, 90,
                 90},
        TurnCase{"triclinic_170_general", TriclinicCrystal(), false, 170, 170}),
    [](const ::testing::TestParamInfo<TurnCase>& info) { return info.param.name; });

} // namespace
} // namespace xelmor
