// A crystal read from a CIF file simulates the same Laue pattern as the same cell written out
// atom by atom in a structure file.
#include "structfile/cif_file.h"
#include "structfile/struct_file.h"
#include "tests/unit/test_support.h"
#include "xelmor/core/params.h"
#include "xelmor/core/simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace xelmor {
namespace {

constexpr double kRelative = 1e-6; // 2/3 written with 8 decimals moves an atom by 3e-9 of a cell
constexpr double kPosition = 1e-9; // 0.1 mm

struct SamePattern {
    const char* cif;
    const char* structFile; // a path below the repository
    double surface[3];
    double horizontal[3];
};

void PrintTo(const SamePattern& s, std::ostream* os) {
    *os << s.cif;
}

StructureData Read(const std::string& path) {
    const StructReadResult r = ReadCrystalFile(path, StructDialect::Xelmor);
    EXPECT_TRUE(r.data) << r.message.text;
    return r.data.value_or(StructureData{});
}

// The spots of the crystal turned off its axes, in transmission on a flat spectrum, ordered by
// their indices.
std::vector<CDot> Pattern(const StructureData& d, const SamePattern& s) {
    CParameterSet p;
    TakeOverCrystal(p, {d.name, d.a, d.b, d.c, d.alpha, d.beta, d.gamma, d.atoms});
    MarkCrystalChanged(p);
    for (int i = 0; i < 200; ++i) {
        p.m_Wavelength.push_back(0.2 + 0.01 * i);
        p.m_Intensity.push_back(1.0);
    }
    p.m_bGeometrySet = 1;
    p.m_TransOrBack = 0;
    p.m_D = 500;
    p.m_FilmWidth = 2000;
    p.m_FilmHeight = 1500;
    p.m_H = s.surface[0], p.m_K = s.surface[1], p.m_L = s.surface[2];
    p.m_h = s.horizontal[0], p.m_k = s.horizontal[1], p.m_l = s.horizontal[2];
    p.m_Hmax = p.m_Kmax = p.m_Lmax = 5;
    p.m_Rot1 = 7, p.m_Rot2 = -4, p.m_Rot3 = 11;
    SimulationResult r;
    EXPECT_TRUE(RunSimulation(p, r));
    std::vector<CDot> spots = r.spots;
    std::sort(spots.begin(), spots.end(), [](const CDot& a, const CDot& b) {
        return std::tie(a.h, a.k, a.l) < std::tie(b.h, b.k, b.l);
    });
    return spots;
}

void ExpectNear(double a, double b, double relative, const char* what) {
    EXPECT_NEAR(a, b, relative * std::max(std::fabs(a), std::fabs(b)) + 1e-300) << what;
}

class CifPattern : public ::testing::TestWithParam<SamePattern> {};

TEST_P(CifPattern, EqualsThePatternOfTheWrittenOutCell) {
    const SamePattern& s = GetParam();
    const std::vector<CDot> fromCif =
        Pattern(Read(std::string(XELMOR_TEST_DATA) + "/cif/" + s.cif), s);
    const std::vector<CDot> fromStruct =
        Pattern(Read(std::string(XELMOR_TEST_DATA) + "/../../" + s.structFile), s);
    ASSERT_GT(fromStruct.size(), 10u);
    ASSERT_EQ(fromCif.size(), fromStruct.size());
    for (std::size_t i = 0; i < fromCif.size(); ++i) {
        const CDot &a = fromCif[i], &b = fromStruct[i];
        ASSERT_EQ(std::tie(a.h, a.k, a.l), std::tie(b.h, b.k, b.l)) << i;
        EXPECT_NEAR(a.x, b.x, kPosition);
        EXPECT_NEAR(a.y, b.y, kPosition);
        ExpectNear(a.intensity, b.intensity, kRelative, "intensity");
        ASSERT_EQ(a.harmonics.size(), b.harmonics.size());
        for (std::size_t n = 0; n < a.harmonics.size(); ++n) {
            EXPECT_EQ(a.harmonics[n].n, b.harmonics[n].n);
            ExpectNear(a.harmonics[n].F2, b.harmonics[n].F2, kRelative, "F2");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cif, CifPattern,
    ::testing::Values(
        // Both origin choices of silicon against the delivered example file.
        SamePattern{"silicon-origin1.cif", "data/Silicon.struct", {0, 0, 1}, {1, 0, 0}},
        SamePattern{"silicon-origin2.cif", "data/Silicon.struct", {0, 0, 1}, {1, 0, 0}},
        SamePattern{"nacl.cif", "tests/data/cif/nacl.struct", {1, 1, 1}, {1, -1, 0}},
        SamePattern{"corundum.cif", "tests/data/cif/corundum.struct", {0, 0, 1}, {1, 0, 0}},
        SamePattern{"baddeleyite.cif", "tests/data/cif/baddeleyite.struct", {0, 1, 0}, {1, 0, 0}}));

} // namespace
} // namespace xelmor
