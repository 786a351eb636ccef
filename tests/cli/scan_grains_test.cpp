// The scan indexer with several grains, phases and strain, run as a user runs it: a few recorded
// frames of a strained copper grain on a silicon substrate, both turning a little from point to
// point. Every image is split into its two grains with their phases; the summary table has one
// row a grain with its true orientation and lab-frame strain; from the second image on, each
// grain is found from the previous image's. And the grain options' bad input.
#include "tests/cli/sim_run.h"

#ifdef XELMOR_SIM_IMAGE

#include "bench/cases.h"
#include "bench/index_cases.h"
#include "tests/cli/scan_data.h"
#include "xelmor/core/simulation.h"
#include "xelmor/files/pattern_doc.h"
#include "xelmor/index/strain.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace xelmor_sim_test;
using namespace xelmor_scan_test;
namespace fs = std::filesystem;

constexpr int kImages = 3;
// Each point turns both grains by this much more, degrees.
constexpr xelmor::Vec3 kDrift = {0.05, -0.04, 0.03};

std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

struct GrainScan {
    std::string dir;      // pattern.ptn, Copper.struct, point_0i.tif
    std::string images;   // the images' paths, quoted
    xelmor::GrainsCase c; // the first point's truths: silicon, then strained copper
};

xelmor::CParameterSet TruthAt(const xelmor::CParameterSet& p, int i) {
    xelmor::CParameterSet q = p;
    q.m_Rot1 += kDrift[0] * i, q.m_Rot2 += kDrift[1] * i, q.m_Rot3 += kDrift[2] * i;
    return q;
}

xelmor::Mat3 OrientationOf(const xelmor::CParameterSet& p) {
    return xelmor::OrientationMatrix(p.m_Recip, p.m_H, p.m_K, p.m_L, p.m_h, p.m_k, p.m_l,
                                     p.m_RotCrystSeq, p.m_Rot1, p.m_Rot2, p.m_Rot3);
}

// The frames, made once a process.
const GrainScan& Data() {
    static const GrainScan data = [] {
        GrainScan d;
        d.c = xelmor::TwoGrainCase("copper-on-silicon", XELMOR_BIN_DIR);
        const fs::path dir =
            fs::path(::testing::TempDir()) / ("xelmor_scan_grains_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        d.dir = dir.string();
        EXPECT_FALSE(xelmor::SavePatternDocument((dir / "pattern.ptn").string(), d.c.user));
        xelmor::SyntheticFrameSettings frame;
        frame.width = 2048, frame.height = 2048;
        frame.placement = {160.0, 0.0, 0.0};
        frame.peakHeight = 50000;
        for (int i = 0; i < kImages; ++i) {
            xelmor::PeakList peaks;
            for (const xelmor::CParameterSet& truth : d.c.truths) {
                xelmor::CParameterSet p = TruthAt(truth, i);
                xelmor::SimulationResult run;
                xelmor::RunSimulation(p, run);
                // Every spot well above the noise, as a long exposure records them.
                xelmor::PeakList grain = xelmor::PeaksOfPattern(run.spots);
                for (xelmor::ObservedPeak& q : grain)
                    q.intensity = 0.2 + q.intensity / grain.front().intensity;
                peaks.insert(peaks.end(), grain.begin(), grain.end());
            }
            frame.seed = 31 + static_cast<unsigned>(i);
            const std::string path = (dir / ImageName(i)).string();
            EXPECT_TRUE(WriteTiff(xelmor::RenderSyntheticFrame(peaks, frame), path)) << path;
            d.images += ' ';
            d.images += Quote(path);
        }
        return d;
    }();
    return data;
}

std::string CopperFile() {
    const std::string path = Data().dir + "/Copper.struct";
    Write(path, kCopperStruct);
    return path;
}

std::string OutDir(const std::string& name) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("xelmor_scan_grains_" + name);
    fs::remove_all(dir);
    return dir.string();
}

Outcome ScanGrains(const std::string& out, const std::string& more) {
    return RunProgram(XELMOR_SCAN, Quote(Data().dir + "/pattern.ptn") + Data().images +
                                       " --image-width 160 --out " + Quote(out) + more);
}

// The largest angle between the reciprocal axes of two orientations of a cubic crystal, degrees,
// over the axes' signed permutations: insensitive to the bases' scale.
double AxesAngleDeg(const xelmor::Mat3& a, const xelmor::Mat3& b) {
    const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    double best = 180;
    for (const auto& perm : perms) {
        for (int signs = 0; signs < 8; ++signs) {
            double worst = 0;
            for (int c = 0; c < 3; ++c) {
                const int d = perm[c];
                const double sign = (signs >> c & 1) ? -1 : 1;
                double dot = 0, na = 0, nb = 0;
                for (int r = 0; r < 3; ++r) {
                    dot += a[r][c] * sign * b[r][d];
                    na += a[r][c] * a[r][c];
                    nb += b[r][d] * b[r][d];
                }
                const double cosine = std::clamp(dot / std::sqrt(na * nb), -1.0, 1.0);
                worst = std::max(worst, std::acos(cosine) * 180 / std::acos(-1.0));
            }
            best = std::min(best, worst);
        }
    }
    return best;
}

// The true lab-frame deviatoric strain of a grain at point i, 1e-3.
xelmor::Mat3 TrueLabStrain(const xelmor::CParameterSet& truth, const xelmor::CrystalData& reference,
                           int i) {
    const xelmor::CParameterSet p = TruthAt(truth, i);
    const xelmor::CellParameters ref = {reference.a,     reference.b,    reference.c,
                                        reference.alpha, reference.beta, reference.gamma};
    const xelmor::CellParameters cell = {p.m_a, p.m_b, p.m_c, p.m_alpha, p.m_beta, p.m_gamma};
    xelmor::Mat3 e =
        xelmor::StrainInLab(xelmor::DeviatoricStrain(ref, cell), OrientationOf(p), p.m_Recip);
    for (auto& row : e)
        for (double& v : row)
            v *= 1000;
    return e;
}

TEST(XelmorScanGrains, EachImageSplitIntoItsGrainsWithTheirStrain) {
    const std::string out = OutDir("copper_on_silicon");
    const std::string copper = CopperFile();
    const Outcome o = ScanGrains(out, " --jobs 1 --grains 2 --phase " + Quote(copper) +
                                          " --refine orient,strain");
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const auto results = Results(out);
    ASSERT_EQ(results.size(), static_cast<std::size_t>(kImages));
    for (int i = 0; i < kImages; ++i) {
        const nlohmann::json& r = results.at(ImageName(i));
        ASSERT_FALSE(r.contains("failure")) << i << ": " << r["failure"];
        ASSERT_EQ(r["grains"].size(), 2u) << i;
        // The first image is searched; each later one takes both grains, the strained one too,
        // from the previous image's, with no search.
        const char* by = i == 0 ? "search" : "previous";
        EXPECT_EQ(r["found_by"], by) << i;
        for (const auto& g : r["grains"])
            EXPECT_EQ(g["found_by"], by) << i;
        EXPECT_EQ(r.contains("solutions"), i == 0) << i;
        EXPECT_EQ(r["previous"], i == 0 ? nlohmann::json(nullptr) : nlohmann::json(i - 1));
        if (i > 0) {
            EXPECT_EQ(r["previous_matched"], r["grains"][0]["matched"]) << i;
        }
        EXPECT_EQ(r["strain"], r["grains"][0]["strain"]) << i;
    }

    const auto table = Table(out + "/orientations.csv");
    ASSERT_EQ(table.size(), static_cast<std::size_t>(2 * kImages + 1));
    const std::vector<std::string> strainColumns = {
        "grain",           "phase",           "strain_xx",       "strain_yy",
        "strain_zz",       "strain_yz",       "strain_xz",       "strain_xy",
        "strain_xx_sigma", "strain_yy_sigma", "strain_zz_sigma", "strain_yz_sigma",
        "strain_xz_sigma", "strain_xy_sigma"};
    ASSERT_EQ(table[0].size(), 20 + strainColumns.size());
    EXPECT_EQ(std::vector<std::string>(table[0].begin() + 20, table[0].end()), strainColumns);
    EXPECT_EQ(table[0][19], "failure");
    const std::array<std::pair<int, int>, 6> components = {
        {{0, 0}, {1, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}};
    for (int i = 0; i < kImages; ++i) {
        const nlohmann::json& r = results.at(ImageName(i));
        bool seen[2] = {false, false};
        for (int k = 0; k < 2; ++k) {
            const auto& row = table[static_cast<std::size_t>(1 + 2 * i + k)];
            ASSERT_EQ(row.size(), table[0].size());
            EXPECT_EQ(row[0], std::to_string(i));
            EXPECT_EQ(row[1], ImageName(i));
            EXPECT_EQ(row[20], std::to_string(k + 1));
            const nlohmann::json& g = r["grains"][static_cast<std::size_t>(k)];
            EXPECT_EQ(row[21], g["phase"]);
            EXPECT_EQ(std::stoi(row[2]), g["refined"]["matched"].get<int>());
            // Silicon is the pattern's crystal, phase 1; copper the --phase file.
            const int t = row[21] == "Copper.struct" ? 1 : 0;
            EXPECT_EQ(row[21], t == 1 ? "Copper.struct" : Data().c.user.m_strCrystalName);
            seen[t] = true;
            xelmor::Mat3 orient{};
            for (int c = 0; c < 9; ++c)
                orient[c / 3][c % 3] = std::stod(row[5 + static_cast<std::size_t>(c)]);
            const xelmor::CParameterSet& truth = Data().c.truths[static_cast<std::size_t>(t)];
            // A strained cell's basis is no rotation of the reference's: its axes' directions
            // are compared, within the angles its shape changes.
            EXPECT_LT(AxesAngleDeg(orient, OrientationOf(TruthAt(truth, i))), t == 1 ? 0.2 : 0.05)
                << i << " " << row[21];
            // The angles are of the pattern's crystal only.
            EXPECT_EQ(row[14].empty(), t == 1);
            const xelmor::CrystalData reference = t == 0 ? xelmor::CrystalData{"",
                                                                               truth.m_a,
                                                                               truth.m_b,
                                                                               truth.m_c,
                                                                               truth.m_alpha,
                                                                               truth.m_beta,
                                                                               truth.m_gamma,
                                                                               {}}
                                                         : xelmor::CopperCrystal();
            const xelmor::Mat3 e = TrueLabStrain(truth, reference, i);
            for (std::size_t n = 0; n < components.size(); ++n) {
                const auto [a, b] = components[n];
                EXPECT_NEAR(std::stod(row[22 + n]), e[a][b], 0.25) << i << " " << row[21] << n;
                EXPECT_EQ(std::stod(row[22 + n]), g["strain"]["lab"][a][b].get<double>());
                EXPECT_EQ(std::stod(row[28 + n]), g["strain"]["lab_sigma"][a][b].get<double>());
            }
        }
        EXPECT_TRUE(seen[0] && seen[1]) << i;
    }
    // The copper grain is strained by about 2e-3, the silicon not.
    const xelmor::Mat3 copperStrain = TrueLabStrain(Data().c.truths[1], xelmor::CopperCrystal(), 0);
    double largest = 0;
    for (const auto& row : copperStrain)
        for (double v : row)
            largest = std::max(largest, std::fabs(v));
    EXPECT_GT(largest, 1.0);
}

// A run that stopped after the first image and is run again: the first result is kept, and the
// next image takes its grains from that stored result as an uninterrupted run takes them from the
// image before; the results are those of the uninterrupted run.
TEST(XelmorScanGrains, RunAgainTakesTheGrainsOfTheStoredResult) {
    const std::string resumed = OutDir("resumed"), whole = OutDir("uninterrupted");
    const std::string options =
        " --jobs 1 --grains 2 --phase " + Quote(CopperFile()) + " --refine orient,strain";
    const Outcome first = ScanGrains(resumed, options + " --chunk 0/3");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(Results(resumed).size(), 1u);
    const std::string stored = Slurp(resumed + "/" + ImageName(0) + ".json");
    const Outcome rest = ScanGrains(resumed, options);
    ASSERT_EQ(rest.exitCode, 0) << rest.err;
    EXPECT_EQ(Slurp(resumed + "/" + ImageName(0) + ".json"), stored);
    ASSERT_EQ(ScanGrains(whole, options).exitCode, 0);

    const auto a = Results(resumed), b = Results(whole);
    ASSERT_EQ(a.size(), static_cast<std::size_t>(kImages));
    ASSERT_EQ(b.size(), static_cast<std::size_t>(kImages));
    for (int i = 1; i < kImages; ++i) {
        const nlohmann::json& r = a.at(ImageName(i));
        const nlohmann::json& w = b.at(ImageName(i));
        ASSERT_EQ(r["grains"].size(), 2u) << i;
        for (std::size_t k = 0; k < 2; ++k) {
            const nlohmann::json& g = r["grains"][k];
            const nlohmann::json& h = w["grains"][k];
            EXPECT_EQ(g["found_by"], "previous") << i;
            EXPECT_EQ(g["phase"], h["phase"]) << i;
            EXPECT_EQ(g["refined"]["matched"], h["refined"]["matched"]) << i;
            for (int c = 0; c < 9; ++c)
                EXPECT_NEAR(g["orient"][c / 3][c % 3].get<double>(),
                            h["orient"][c / 3][c % 3].get<double>(), 1e-6)
                    << i << " " << k;
            for (int c = 0; c < 9; ++c)
                EXPECT_NEAR(g["strain"]["lab"][c / 3][c % 3].get<double>(),
                            h["strain"]["lab"][c / 3][c % 3].get<double>(), 1e-3)
                    << i << " " << k;
        }
    }
    EXPECT_EQ(Table(resumed + "/orientations.csv").size(),
              Table(whole + "/orientations.csv").size());
}

// Without strain the strain columns are there but empty; a failed image is one row whose grain
// columns are empty too.
TEST(XelmorScanGrains, GrainsWithoutStrainLeaveTheStrainEmpty) {
    const std::string out = OutDir("no_strain");
    Write(Data().dir + "/broken.tif", "not an image");
    const Outcome o =
        RunProgram(XELMOR_SCAN, Quote(Data().dir + "/pattern.ptn") + " " +
                                    Quote(Data().dir + "/" + ImageName(0)) + " " +
                                    Quote(Data().dir + "/broken.tif") +
                                    " --image-width 160 --grains 2 --out " + Quote(out));
    ASSERT_EQ(o.exitCode, 1) << o.err;
    const auto table = Table(out + "/orientations.csv");
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0].size(), 34u);
    for (std::size_t r = 1; r < table.size(); ++r) {
        ASSERT_EQ(table[r].size(), 34u) << r;
        const bool failed = table[r][1] == "broken.tif";
        EXPECT_EQ(table[r][19].empty(), !failed) << r;
        EXPECT_EQ(table[r][20].empty(), failed) << r;
        for (std::size_t c = 22; c < 34; ++c)
            EXPECT_EQ(table[r][c], "") << r << " " << c;
    }
}

// Bad grain options and an unreadable phase file stop the scan before anything is written, with
// the batch simulator's messages.
TEST(XelmorScanGrains, BadGrainOptionsRefused) {
    const std::string missing = Data().dir + "/none.cif";
    const struct {
        std::string args, message;
    } cases[] = {
        {" --grains 0", "--grains: "},
        {" --grains 51", "--grains: "},
        {" --min-matched 2", "--min-matched: "},
        {" --phase " + Quote(missing), "none.cif"},
        {" --refine orient,stress", "--refine: 'stress' cannot be refined"},
    };
    for (const auto& c : cases) {
        const std::string out = OutDir("bad");
        const Outcome o = ScanGrains(out, c.args);
        EXPECT_EQ(o.exitCode, 2) << c.args;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << c.args << ": " << o.err;
        EXPECT_FALSE(fs::exists(out)) << c.args;
        const Outcome sim =
            Sim("--crystal " + Quote(std::string(XELMOR_BIN_DIR) + "/Silicon.struct") +
                " --peaks " + Quote(Data().dir + "/none.peaks") + " --index" + c.args);
        if (c.message != "none.cif") {
            EXPECT_EQ(sim.err, o.err) << c.args;
        }
    }
}

} // namespace

#endif
