// The pair search up to the crystal's symmetry: the rotations kept are those of the crystal that
// map the candidate planes onto themselves, and every ordered pair of planes at the angle that
// the full search lists has exactly one row that a rotation maps it onto (none lost, none twice).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "bench/index_cases.h"
#include "xelmor/core/lut.h"
#include "xelmor/index/pattern_symmetry.h"

namespace xelmor {
namespace {

const std::string kData = XELMOR_DATA_DIR;
const std::string kStruct = std::string(XELMOR_TEST_DATA) + "/struct/";

struct SymmetryCase {
    const char* name;
    const char* crystal; // a structure file, or "triclinic"
    std::array<int, 3> limits;
    std::size_t rotations;
};

CParameterSet PatternOf(const std::string& crystal) {
    CrystalData c = TriclinicCrystal();
    if (crystal != "triclinic") {
        const std::string path =
            crystal == "Silicon.struct" ? kData + "/" + crystal : kStruct + crystal;
        std::optional<CrystalData> read = CrystalFromFile(path);
        EXPECT_TRUE(read) << path;
        c = read.value_or(CrystalData{});
    }
    return SyntheticPattern(c, PatternSetup{}, kData);
}

using Pair = std::tuple<int, int, int, int, int, int>;

Pair Key(const HklTriple& a, const HklTriple& b) {
    return {a.h, a.k, a.l, b.h, b.k, b.l};
}

class SymmetricPairs : public ::testing::TestWithParam<SymmetryCase> {};

TEST_P(SymmetricPairs, EveryOrderedPairOnceUpToARotation) {
    const SymmetryCase& c = GetParam();
    const CParameterSet p = PatternOf(c.crystal);
    HklList planes;
    BuildCandidatePlanes(c.limits[0], c.limits[1], c.limits[2], planes);
    const SymmetricPlanes symmetry = MakeSymmetricPlanes(p, planes);
    ASSERT_EQ(symmetry.ops.size(), c.rotations);
    EXPECT_EQ(symmetry.ops.front(), (IndexChange{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));

    const double deg = std::acos(-1.0) / 180;
    for (double angleDeg : {35.26, 54.74, 71.0, 90.0}) {
        HklList first, second;
        ASSERT_EQ(SearchPlanePairs(p.m_Recip, planes, angleDeg * deg, 0.2 * deg, first, second),
                  PairSearchEnd::Complete);
        std::vector<PlanePair> rows;
        ASSERT_EQ(
            SearchSymmetricPairs(p.m_Recip, planes, symmetry, angleDeg * deg, 0.2 * deg, rows),
            PairSearchEnd::Complete);
        std::map<Pair, int> listed;
        for (const PlanePair& r : rows)
            EXPECT_EQ(++listed[Key(r.first, r.second)], 1) << "a row listed twice";
        // Each ordered pair of the full search, in both orders, meets exactly one row under the
        // rotations (a row's own images count once: the rotations that leave both planes in
        // place map it onto itself).
        std::size_t ordered = 0;
        for (int i = 0; i < first.Count(); ++i) {
            for (const auto& [a, b] :
                 {std::pair{first[i], second[i]}, std::pair{second[i], first[i]}}) {
                ++ordered;
                std::map<Pair, int> met;
                for (const IndexChange& n : symmetry.ops) {
                    const Pair image = Key(Apply(n, a), Apply(n, b));
                    if (listed.contains(image))
                        met[image] = 1;
                }
                EXPECT_EQ(met.size(), 1u) << angleDeg << " deg: (" << a.h << a.k << a.l << ") ("
                                          << b.h << b.k << b.l << ")";
            }
        }
        EXPECT_GE(rows.size() * c.rotations, ordered) << angleDeg;
        if (c.rotations > 1) {
            EXPECT_LT(rows.size(), ordered) << angleDeg;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Crystals, SymmetricPairs,
    ::testing::Values(SymmetryCase{"SiliconCubic", "Silicon.struct", {5, 5, 5}, 24},
                      // Friedel's law makes the fourfold axes of the sphalerite structure
                      // rotations of its pattern.
                      SymmetryCase{"GaAsCubic", "GaAs.struct", {5, 5, 5}, 24},
                      // Of the hexagonal crystal's 12 rotations, those that keep the box of the
                      // limits: the twofold axes along c, [1 1 0] and [1 -1 0] (the sixfold and
                      // threefold take 5 5 0 to -5 10 0).
                      SymmetryCase{"ZincOxideHexagonal", "ZnO.struct", {5, 5, 5}, 4},
                      SymmetryCase{"Triclinic", "triclinic", {5, 5, 5}, 1},
                      // A shorter l range keeps only the rotations that keep l: 422.
                      SymmetryCase{"SiliconLimitsBreakCubic", "Silicon.struct", {5, 5, 3}, 8}),
    [](const ::testing::TestParamInfo<SymmetryCase>& info) { return info.param.name; });

} // namespace
} // namespace xelmor
