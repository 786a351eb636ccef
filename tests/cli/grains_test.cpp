// The batch simulator with several grains and phases: a strained copper grain on a silicon
// substrate, from a peak file, is split into its two grains with their phases, peaks and strain
// in the JSON, the top level describing the first grain; without the options nothing is added.
#include "tests/cli/sim_run.h"

#include "bench/index_cases.h"
#include "xelmor/core/lattice.h"
#include "xelmor/index/peak_file.h"
#include "xelmor/index/strain.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace {

using namespace xelmor_sim_test;

std::string Quote(const std::string& path) {
    return "'" + path + "'";
}

const std::string kSilicon = std::string(XELMOR_BIN_DIR) + "/Silicon.struct";

// Copper as a structure file.
std::string CopperFile() {
    const std::string path = Temp("Copper.struct");
    Write(path, kCopperStruct);
    return path;
}

double Largest(const nlohmann::json& m) {
    double v = 0;
    for (const auto& row : m)
        for (const auto& x : row)
            v = std::max(v, std::fabs(x.get<double>()));
    return v;
}

TEST(XelmorSimGrains, CopperOnSiliconIntoTwoGrainsWithTheirStrain) {
    const xelmor::GrainsCase c = xelmor::TwoGrainCase("copper-on-silicon", XELMOR_BIN_DIR);
    const std::string peaks = Temp("copper-on-silicon.peaks");
    ASSERT_FALSE(xelmor::SavePeakFile(peaks, c.peaks));
    const std::string copper = CopperFile();
    const std::string base = "--crystal " + Quote(kSilicon) + " --distance 40 --truncate 0.03 " +
                             "--peaks " + Quote(peaks) + " --index";
    const Outcome o =
        Sim(base + " --grains 3 --phase " + Quote(copper) + " --refine orient,strain --json -");
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const nlohmann::json j = nlohmann::json::parse(o.out);
    const nlohmann::json& grains = j["grains"];
    ASSERT_EQ(grains.size(), 2u);
    std::set<std::string> phases;
    std::set<int> claimed;
    for (std::size_t i = 0; i < grains.size(); ++i) {
        const nlohmann::json& g = grains[i];
        EXPECT_EQ(g["grain"], static_cast<int>(i) + 1);
        phases.insert(g["phase"].get<std::string>());
        EXPECT_EQ(g["tied"], nlohmann::json::array());
        EXPECT_EQ(g["peaks"].size(), g["matched"].get<std::size_t>());
        for (const auto& p : g["peaks"]) {
            EXPECT_TRUE(claimed.insert(p.get<int>()).second) << "peak claimed twice";
            EXPECT_LT(p.get<std::size_t>(), j["peaks"].size());
        }
        EXPECT_LT(g["rms_mm"].get<double>(), 0.1);
        EXPECT_EQ(g["orient"].size(), 3u);
        EXPECT_EQ(g["rotate"].size(), 3u);
        for (const char* name : {"b_over_a", "c_over_a", "alpha", "beta", "gamma"})
            EXPECT_EQ(g["refined"]["parameters"][name].size(), 2u) << name;
        const nlohmann::json& s = g["strain"];
        for (const char* name : {"crystal", "lab", "crystal_sigma", "lab_sigma"})
            EXPECT_EQ(s[name].size(), 3u) << name;
        ASSERT_EQ(s["lattice"].size(), 6u);
        // Silicon unstrained; copper's strain is the truth's, about 2e-3.
        if (g["phase"] == "Silicon.struct") {
            EXPECT_LT(Largest(s["lab"]), 0.2);
            EXPECT_DOUBLE_EQ(s["lattice"][0].get<double>(), 5.4309); // Silicon.struct's a
        } else {
            EXPECT_GT(Largest(s["lab"]), 1.5);
            EXPECT_DOUBLE_EQ(s["lattice"][0].get<double>(), 3.615);
        }
        EXPECT_LT(Largest(s["lab_sigma"]), 0.2);
    }
    EXPECT_EQ(phases, (std::set<std::string>{"Silicon.struct", "xelmor_sim_test_Copper.struct"}));
    // The top level is the first grain's: its refinement, strain and orientation.
    EXPECT_EQ(j["refined"], grains[0]["refined"]);
    EXPECT_EQ(j["strain"], grains[0]["strain"]);
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            EXPECT_NEAR(j["orient"][r][col].get<double>(),
                        grains[0]["orient"][r][col].get<double>(), 1e-9);

    // Without grains, phases and strain nothing of them is added.
    const Outcome plain = Sim(base + " --refine orient --json -");
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const nlohmann::json p = nlohmann::json::parse(plain.out);
    EXPECT_FALSE(p.contains("grains"));
    EXPECT_FALSE(p.contains("strain"));
    EXPECT_FALSE(p["refined"]["parameters"].contains("b_over_a"));
}

} // namespace
