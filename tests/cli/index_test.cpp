// The batch simulator's indexing and refinement: observed peaks of a known pattern, measured with
// noise, missing weak spots and spurious peaks, give back that pattern from a wrong start; a
// refinement finds a distance and a shift that were off; every bad input stops with its message.
#include "tests/cli/sim_run.h"

#include "bench/cases.h"
#include "bench/index_cases.h"
#include "xelmor/core/simulation.h"
#include "xelmor/index/index_messages.h"
#include "xelmor/index/indexing.h"
#include "xelmor/index/peak_file.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#ifdef XELMOR_SIM_IMAGE
#include <QImage>
#include <QImageWriter>
#endif

namespace {

using namespace xelmor_sim_test;

constexpr int kBadInput = 2;
// The spots of the indexed and refined pattern lie this close to the true ones (the peaks carry
// 0.05 mm of noise; the refinement averages it).
constexpr double kSameSpotMm = 0.1;
// A refined distance or shift lies this close to the truth.
constexpr double kRefinedMm = 0.05;

std::string Quote(const std::string& path) {
    return "'" + path + "'";
}

std::string BinFile(const char* name) {
    return std::string(XELMOR_BIN_DIR) + "/" + name;
}

// The spot positions (mm) of a pattern's JSON.
std::vector<std::array<double, 2>> SpotsOf(const nlohmann::json& pattern) {
    std::vector<std::array<double, 2>> spots;
    for (const auto& s : pattern["spots"])
        spots.push_back({s["x"].get<double>() / 10, s["y"].get<double>() / 10});
    return spots;
}

// How many of the true spots have a spot of `found` within `radius`.
int SpotsReproduced(const xelmor::SimulationResult& truth,
                    const std::vector<std::array<double, 2>>& found, double radius) {
    int n = 0;
    for (const xelmor::CDot& t : truth.spots) {
        for (const auto& f : found) {
            if (std::hypot(f[0] - t.x / 10, f[1] - t.y / 10) <= radius) {
                ++n;
                break;
            }
        }
    }
    return n;
}

struct IndexCase {
    std::string name;
    std::string crystal; // a file of the program folder or of the test data
    xelmor::PatternSetup setup;
    std::string geometryArgs; // the same geometry on the command line, rotation left out
};

void PrintTo(const IndexCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<IndexCase> IndexCases() {
    const std::string zno = std::string(XELMOR_TEST_DATA) + "/struct/ZnO.struct";
    xelmor::PatternSetup cubic;
    cubic.distanceMm = 40;
    cubic.rot1 = 12, cubic.rot2 = -17, cubic.rot3 = 33;
    xelmor::PatternSetup hexagonal;
    hexagonal.back = true;
    hexagonal.distanceMm = 35;
    hexagonal.tiltDeg = 6;
    hexagonal.shiftXMm = 3, hexagonal.shiftYMm = -2;
    hexagonal.rot1 = -8, hexagonal.rot2 = 23, hexagonal.rot3 = 71;
    return {
        {"cubic_transmission", BinFile("Silicon.struct"), cubic, " --distance 40"},
        {"hexagonal_back_tilted_shifted", zno, hexagonal,
         " --back --distance 35 --tilt 6 --shift 3 -2"},
    };
}

class XelmorSimIndex : public ::testing::TestWithParam<IndexCase> {};

// The peaks of the true pattern (0.05 mm noise, the weakest 20 % missing, 20 % spurious) in a
// peak file; the batch simulator starts from rotation 0, indexes and refines the orientation:
// its first solution and its spot list are the true pattern.
TEST_P(XelmorSimIndex, FirstSolutionIsTheTruePattern) {
    const IndexCase& c = GetParam();
    const std::optional<xelmor::CrystalData> crystal = xelmor::CrystalFromFile(c.crystal);
    ASSERT_TRUE(crystal);
    xelmor::CParameterSet truth = xelmor::SyntheticPattern(*crystal, c.setup, XELMOR_BIN_DIR);
    xelmor::SimulationResult run;
    ASSERT_TRUE(xelmor::RunSimulation(truth, run));
    ASSERT_GT(run.spots.size(), 20u);
    const xelmor::PeakList peaks = xelmor::SyntheticPeaks(run);
    const std::string file = Temp(c.name + ".peaks");
    ASSERT_FALSE(xelmor::SavePeakFile(file, peaks));

    const Outcome o =
        Sim("--crystal " + Quote(c.crystal) + c.geometryArgs + " --truncate 1 --peaks " +
            Quote(file) + " --index --refine orient --json -");
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const nlohmann::json j = nlohmann::json::parse(o.out);
    ASSERT_GE(j["solutions"].size(), 1u);
    const nlohmann::json& best = j["solutions"][0];
    EXPECT_EQ(best["rank"], 1);
    EXPECT_EQ(best["peaks"], static_cast<int>(peaks.size()));
    // Nearly every true peak is matched, and the spurious ones are not.
    EXPECT_GE(best["matched"].get<int>(), static_cast<int>(0.75 * peaks.size()));
    EXPECT_LT(best["rms_mm"].get<double>(), 0.2);
    const nlohmann::json& refined = j["refined"];
    EXPECT_LT(refined["rms_after_mm"].get<double>(), 0.1);
    EXPECT_LE(refined["rms_after_mm"].get<double>(), refined["rms_before_mm"].get<double>());
    for (const char* name : {"rot1", "rot2", "rot3"})
        EXPECT_EQ(refined["parameters"][name].size(), 2u) << name;

    // The spot list is that of the final orientation, with the absolute levels of the start's
    // run (as a picked row of the look-up table): every true spot is there.
    EXPECT_GE(SpotsReproduced(run, SpotsOf(j), kSameSpotMm),
              static_cast<int>(0.97 * run.spots.size()));
}

INSTANTIATE_TEST_SUITE_P(Patterns, XelmorSimIndex, ::testing::ValuesIn(IndexCases()),
                         [](const ::testing::TestParamInfo<IndexCase>& info) {
                             return info.param.name;
                         });

// Recorded at 51.5 mm with the film centre at (0.8, -0.6) mm, measured as if at 50 mm without a
// shift and from rotation 0: indexing and the refinement find the orientation, the distance and
// the shift, with uncertainties, and the pattern document it saves holds them.
TEST(XelmorSimRefine, DistanceAndShiftThatWereOff) {
    const std::optional<xelmor::CrystalData> crystal =
        xelmor::CrystalFromFile(BinFile("Silicon.struct"));
    ASSERT_TRUE(crystal);
    xelmor::PatternSetup setup;
    setup.distanceMm = 51.5;
    setup.shiftXMm = 0.8, setup.shiftYMm = -0.6;
    setup.rot1 = 5, setup.rot2 = 9, setup.rot3 = -14;
    setup.truncate = 0.002;
    xelmor::CParameterSet truth = xelmor::SyntheticPattern(*crystal, setup, XELMOR_BIN_DIR);
    xelmor::SimulationResult run;
    ASSERT_TRUE(xelmor::RunSimulation(truth, run));
    xelmor::SyntheticPeakOptions noise;
    noise.noiseMm = 0.02;
    noise.spurious = 0;
    // The image, and so every peak, lies centred on the film centre: seen with the start's
    // shift of 0 the peaks are the spots less the true shift.
    xelmor::PeakList peaks = xelmor::SyntheticPeaks(run, noise);
    for (xelmor::ObservedPeak& p : peaks)
        p.x -= setup.shiftXMm, p.y -= setup.shiftYMm;
    const std::string file = Temp("off.peaks"), saved = Temp("refined.ptn");
    ASSERT_FALSE(xelmor::SavePeakFile(file, peaks));
    std::filesystem::remove(saved);

    const Outcome o = Sim(
        "--crystal " + Quote(BinFile("Silicon.struct")) + " --distance 50 --truncate 0.2 --peaks " +
        Quote(file) + " --index --refine orient,distance,shift --json - --save " + Quote(saved));
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const nlohmann::json refined = nlohmann::json::parse(o.out)["refined"];
    const nlohmann::json& values = refined["parameters"];
    EXPECT_NEAR(values["distance"][0].get<double>(), 51.5, kRefinedMm);
    EXPECT_NEAR(values["shift_x"][0].get<double>(), 0.8, kRefinedMm);
    EXPECT_NEAR(values["shift_y"][0].get<double>(), -0.6, kRefinedMm);
    for (const char* name : {"rot1", "rot2", "rot3", "distance", "shift_x", "shift_y"}) {
        const double sigma = values[name][1].get<double>();
        EXPECT_GT(sigma, 0) << name;
        EXPECT_LT(sigma, 0.05) << name;
    }
    EXPECT_FALSE(values.contains("tilt"));
    EXPECT_LT(refined["rms_after_mm"].get<double>(), 0.05);
    EXPECT_GT(refined["rms_before_mm"].get<double>(), refined["rms_after_mm"].get<double>());

    // The saved document simulates the refined pattern: the same spots.
    const Outcome again = Sim(Quote(saved) + " --json -");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(SpotsOf(nlohmann::json::parse(again.out)), SpotsOf(nlohmann::json::parse(o.out)));
}

struct BadCase {
    std::string name, args, err;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<BadCase> BadCases() {
    const std::string one = Temp("one.peaks"), clump = Temp("clump.peaks");
    const std::string far = Temp("far.peaks"), noise = Temp("noise.peaks");
    Write(one, "12.5 -3 100\n");
    Write(clump, "10 10 5\n10.1 10 4\n10 10.2 3\n");
    // Three peaks far from every spot of the start's pattern: nothing matches.
    Write(far, "-95 70 3\n95 -70 2\n94 70 1\n");
    // Scattered points that no orientation explains.
    std::string scattered;
    unsigned state = 12345;
    for (int i = 0; i < 40; ++i) {
        state = state * 1103515245u + 12345u;
        const double x = static_cast<double>(state % 19000) / 100 - 95;
        state = state * 1103515245u + 12345u;
        const double y = static_cast<double>(state % 14000) / 100 - 70;
        scattered +=
            std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(40 - i) + "\n";
    }
    Write(noise, scattered);
    const xelmor::IndexOptions defaults;
    return {
        {"index_without_peaks", " --index",
         "--index: give the observed peaks with --peaks or "
         "--recorded.\n"},
        {"refine_without_peaks", " --refine orient",
         "--refine: give the observed peaks with --peaks or --recorded.\n"},
        {"refine_list", " --peaks " + Quote(one) + " --refine orient,size",
         "--refine: 'size' cannot be refined; use orient, distance, tilt or shift, separated by "
         "commas.\n"},
        {"refine_empty_list", " --peaks " + Quote(one) + " --refine ,",
         "--refine: name what to refine: orient, distance, tilt, shift (separated by commas).\n"},
        {"index_peaks_one", " --peaks " + Quote(one) + " --index --index-peaks 1",
         "--index-peaks: Enter an integer between 2 and 200.\n"},
        {"match_zero", " --peaks " + Quote(one) + " --index --match-mm 0",
         "--match-mm: Enter a number between 0.001 and 100.\n"},
        {"limits_zero", " --peaks " + Quote(one) + " --index --limits 0 0 0",
         "Hmax, Kmax, Lmax must not be all zero!\n"},
        {"one_peak", " --peaks " + Quote(one) + " --index", xelmor::OnePeakMessage().text + "\n"},
        {"peaks_on_one_spot", " --peaks " + Quote(clump) + " --index",
         xelmor::PeaksOnOneSpotMessage(3, defaults.matchRadiusMm).text + "\n"},
        {"too_few_matches", " --peaks " + Quote(far) + " --refine orient,distance,tilt,shift", ""},
        {"no_solution", " --peaks " + Quote(noise) + " --index", ""},
    };
}

class XelmorSimBadIndexInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(XelmorSimBadIndexInput, MessageAndExitTwoAndNothingWritten) {
    const BadCase& c = GetParam();
    const std::string pdat = Temp("bad_index_" + c.name + ".pdat");
    std::filesystem::remove(pdat);
    const Outcome o = Sim("--crystal " + Quote(BinFile("Silicon.struct")) + c.args +
                          " --json - --pdat " + Quote(pdat));
    EXPECT_EQ(o.exitCode, kBadInput) << o.err;
    if (!c.err.empty())
        EXPECT_EQ(o.err, c.err);
    else
        EXPECT_FALSE(o.err.empty());
    EXPECT_EQ(o.out, "");
    EXPECT_FALSE(std::filesystem::exists(pdat));
}

INSTANTIATE_TEST_SUITE_P(Inputs, XelmorSimBadIndexInput, ::testing::ValuesIn(BadCases()),
                         [](const ::testing::TestParamInfo<BadCase>& info) {
                             return info.param.name;
                         });

// The messages whose numbers come from the run: too few matches names the parameters, what is
// needed and what there is; no solution says that none was found.
TEST(XelmorSimBadIndexInput, MessagesOfTheRun) {
    const std::string far = Temp("far.peaks"), noise = Temp("noise.peaks");
    const Outcome refine = Sim("--crystal " + Quote(BinFile("Silicon.struct")) + " --peaks " +
                               Quote(far) + " --refine orient,distance,tilt,shift");
    EXPECT_EQ(refine.err.rfind("Too few matched peaks to refine 7 parameters: at least 8 ", 0), 0u)
        << refine.err;
    const Outcome index = Sim("--crystal " + Quote(BinFile("Silicon.struct")) + " --peaks " +
                              Quote(noise) + " --index");
    EXPECT_EQ(index.err.rfind("No orientation found", 0), 0u) << index.err;
}

TEST(XelmorSimIndexOptions, NeedTheirCompanions) {
    const std::string base = "--crystal " + Quote(BinFile("Silicon.struct"));
    EXPECT_EQ(Sim(base + " --tolerance 0.3").err,
              "--tolerance requires --lut or --index\nRun with --help for more information.\n");
    EXPECT_EQ(Sim(base + " --match-mm 0.3").err,
              "--match-mm requires --index or --refine\nRun with --help for more information.\n");
    EXPECT_EQ(Sim(base + " --solutions 3").err,
              "--solutions requires --index\nRun with --help for more information.\n");
    EXPECT_NE(Sim(base + " --lut 1,2 3,4 --index").exitCode, 0);
}

#ifdef XELMOR_SIM_IMAGE

// The cubic pattern drawn as a camera records it (Gaussian spots, sloping background, read and
// shot noise) into a 16-bit TIFF: the spot search finds its spots, and they index and refine to
// the true pattern.
TEST(XelmorSimIndexImage, SixteenBitTiffToTheTruePattern) {
    const std::optional<xelmor::CrystalData> crystal =
        xelmor::CrystalFromFile(BinFile("Silicon.struct"));
    ASSERT_TRUE(crystal);
    xelmor::PatternSetup setup;
    setup.distanceMm = 40;
    setup.shiftXMm = 2, setup.shiftYMm = 1;
    setup.rot1 = -6, setup.rot2 = 13, setup.rot3 = 27;
    xelmor::CParameterSet truth = xelmor::SyntheticPattern(*crystal, setup, XELMOR_BIN_DIR);
    xelmor::SimulationResult run;
    ASSERT_TRUE(xelmor::RunSimulation(truth, run));

    xelmor::SyntheticFrameSettings s;
    s.width = 1600;
    s.height = 1200;
    s.placement = {160.0, setup.shiftXMm, setup.shiftYMm};
    const xelmor::Frame frame = xelmor::RenderSyntheticFrame(xelmor::PeaksOfPattern(run.spots), s);
    QImage image(frame.width, frame.height, QImage::Format_Grayscale16);
    const auto* pixels = static_cast<const unsigned char*>(frame.View().pixels);
    const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * 2;
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(image.scanLine(y), pixels + rowBytes * static_cast<std::size_t>(y), rowBytes);
    const std::string tif = Temp("cubic-frame.tif");
    QImageWriter writer(QString::fromStdString(tif));
    ASSERT_TRUE(writer.write(image)) << writer.errorString().toStdString();

    const Outcome o = Sim("--crystal " + Quote(BinFile("Silicon.struct")) +
                          " --distance 40 --shift 2 1 --recorded " + Quote(tif) +
                          " --image-width 160 --index --refine orient --json -");
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const nlohmann::json j = nlohmann::json::parse(o.out);
    EXPECT_GT(j["peaks"].size(), 20u);
    EXPECT_LT(j["refined"]["rms_after_mm"].get<double>(), 0.05);
    // The spots that lie on the image are reproduced.
    std::vector<std::array<double, 2>> found = SpotsOf(j);
    xelmor::SimulationResult onImage = run;
    std::erase_if(onImage.spots, [&](const xelmor::CDot& d) {
        return std::fabs(d.x / 10 - setup.shiftXMm) > 79 ||
               std::fabs(d.y / 10 - setup.shiftYMm) > 59;
    });
    EXPECT_GE(SpotsReproduced(onImage, found, kSameSpotMm),
              static_cast<int>(0.97 * onImage.spots.size()));
}

#endif

} // namespace
