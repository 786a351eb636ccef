// The batch simulator reads detector files: a frame of an HDF5 stack (compressed through the
// installed filters), an EDF file, big-endian and real TIFFs; the spot search finds the
// pattern's spots on the frame named, indexing it gives back the pattern's orientation, and a
// bad frame name stops with its message.
#include "tests/cli/sim_run.h"

#include "bench/cases.h"
#include "bench/frame_writers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace xelmor_sim_test;

constexpr double kFoundMm = 0.05; // a spot found on the frame lies this close to the simulated
// The exit code the simulator gives when the frame named by --recorded cannot be read; the
// bad-frame test checks it.
constexpr int kBadInput = 2;

// Wraps a path in single quotes so it can be inserted into the command lines that Sim receives.
std::string Quote(const std::string& path) {
    return "'" + path + "'";
}

// The film shift of 4 and -2.5 mm here matches the placement in PatternFrame, so the rendered
// frame and the command line describe the same film position.
std::string Args() {
    return ReferenceArgs() + " --shift 4 -2.5";
}

// The reference pattern with its film shifted, as peaks in mm.
xelmor::PeakList PatternSpots() {
    // The pattern is first simulated without a recorded frame. Each JSON coordinate is divided by
    // 10 to give the mm in which the peaks are held.
    const Outcome plain = Sim(Args() + " --json -");
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    const nlohmann::json pattern = nlohmann::json::parse(plain.out);
    xelmor::PeakList spots;
    for (const auto& s : pattern["spots"])
        spots.push_back({s["x"].get<double>() / 10, s["y"].get<double>() / 10,
                         s["intensity"].get<double>(), false, false});
    return spots;
}

// A frame covering the film (200 x 150 mm in 1200 x 900 pixels): the pattern's spots, or only
// the ground and its noise.
xelmor::Frame PatternFrame(const xelmor::PeakList& spots, xelmor::PixelType type, unsigned seed) {
    // 1200 pixels across 200 mm and 900 pixels across 150 mm both give 6 pixels per mm. The seed
    // makes the noise repeatable: the pattern frame uses 3 and the ground frames use 4.
    xelmor::SyntheticFrameSettings s;
    s.width = 1200;
    s.height = 900;
    s.placement = {200.0, 4.0, -2.5};
    s.type = type;
    s.seed = seed;
    return xelmor::RenderSyntheticFrame(spots, s);
}

struct StackCase {
    std::string name;
    xelmor::PixelType type;
    // Writes the frames into `path`; gives the --recorded argument (the frame with the pattern).
    std::function<std::string(const std::string& path, const std::vector<xelmor::Frame>&)> write;
    bool patternFirst = false; // the pattern is frame 0, named without an index
};

void PrintTo(const StackCase& c, std::ostream* os) {
    *os << c.name;
}

class XelmorSimDetectorFrames : public ::testing::TestWithParam<StackCase> {};

TEST_P(XelmorSimDetectorFrames, FindsThePatternOnTheFrameNamed) {
    const StackCase& c = GetParam();
    const xelmor::PeakList spots = PatternSpots();
    ASSERT_GT(spots.size(), 10u);
    // The ground frame has the same type and noise but no spots. Surrounding the pattern with
    // ground frames means the peaks can only come from the frame that is actually read.
    const xelmor::Frame pattern = PatternFrame(spots, c.type, 3);
    const xelmor::Frame ground = PatternFrame({}, c.type, 4);
    const std::vector<xelmor::Frame> frames =
        c.patternFirst ? std::vector<xelmor::Frame>{pattern, ground, ground}
                       : std::vector<xelmor::Frame>{ground, pattern, ground};
    const std::string path = Temp("frames_" + c.name);
    // Removes any file left by an earlier run, so the writer starts from an empty path.
    std::filesystem::remove(path);
    const std::string recorded = c.write(path, frames);

    // --image-width 200 gives the film width in mm, the same width the frame was rendered over.
    const Outcome o =
        Sim(Args() + " --recorded " + Quote(recorded) + " --image-width 200 --json -");
    ASSERT_EQ(o.exitCode, 0) << o.err;
    // A stack named without an index is read from frame 0, and a note about the other frames goes
    // to stderr. With an index, or with a single-frame file, stderr stays empty.
    if (c.patternFirst) {
        EXPECT_EQ(o.err, recorded + "::/entry/data/data holds 3 frames; frame 0 is read (name "
                                    "another as FILE#N).\n");
    } else {
        EXPECT_EQ(o.err, "");
    }
    const nlohmann::json peaks = nlohmann::json::parse(o.out)["peaks"];
    // The ground noise must not produce extra peaks: exactly one peak is expected per simulated
    // spot.
    ASSERT_EQ(peaks.size(), spots.size());
    for (const xelmor::ObservedPeak& spot : spots) {
        double nearest = 1e9;
        for (const auto& p : peaks)
            nearest = std::min(
                nearest, std::hypot(p[0].get<double>() - spot.x, p[1].get<double>() - spot.y));
        EXPECT_LT(nearest, kFoundMm) << spot.x << ", " << spot.y;
    }

    // Indexed from another start, the frame gives back the pattern's orientation: every spot of
    // the refined pattern lies on a spot of the true one.
    const Outcome indexed = Sim(Args() + " --rotate 17 -9 31 --recorded " + Quote(recorded) +
                                " --image-width 200 --index --refine orient --json -");
    ASSERT_EQ(indexed.exitCode, 0) << indexed.err;
    const nlohmann::json refined = nlohmann::json::parse(indexed.out);
    ASSERT_TRUE(refined.contains("refined")) << indexed.out;
    int reproduced = 0;
    for (const xelmor::ObservedPeak& spot : spots) {
        for (const auto& s : refined["spots"]) {
            // The break counts each true spot at most once, so reproduced can equal the spot count
            // only if every true spot has a nearby refined spot.
            if (std::hypot(s["x"].get<double>() / 10 - spot.x, s["y"].get<double>() / 10 - spot.y) <
                kFoundMm) {
                ++reproduced;
                break;
            }
        }
    }
    EXPECT_EQ(reproduced, static_cast<int>(spots.size()));
}

// An empty string from WriteHdf5Frames means the write succeeded. The path is returned so that
// callers can append a dataset and frame name to it.
std::string WriteHdf5(const std::string& path, const std::vector<xelmor::Frame>& frames,
                      xelmor::Hdf5Compression compression, bool nexus) {
    xelmor::Hdf5Dataset set;
    set.compression = compression;
    set.nexusDefault = nexus;
    EXPECT_EQ(xelmor::WriteHdf5Frames(path, frames, set), "");
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Files, XelmorSimDetectorFrames,
    ::testing::Values(
        StackCase{"hdf5_bitshuffle", xelmor::PixelType::U16,
                  [](const std::string& path, const std::vector<xelmor::Frame>& f) {
                      // Names frame 1 of the dataset /entry/data/data, which is the middle frame
                      // holding the pattern.
                      return WriteHdf5(path, f, xelmor::Hdf5Compression::BitshuffleLz4, false) +
                             "::/entry/data/data#1";
                  }},
        StackCase{"hdf5_nexus_default_gzip", xelmor::PixelType::U32,
                  [](const std::string& path, const std::vector<xelmor::Frame>& f) {
                      // No dataset is named here. The expected message shows that the reader
                      // reaches /entry/data/data on its own, and frame 0, the pattern, is read.
                      return WriteHdf5(path, f, xelmor::Hdf5Compression::Gzip, true);
                  },
                  true},
        StackCase{"edf_32bit", xelmor::PixelType::U32,
                  [](const std::string& path, const std::vector<xelmor::Frame>& f) {
                      // The EDF frames are written one after another into a single file, and #1
                      // selects the second of them.
                      std::string bytes;
                      for (std::size_t i = 0; i < f.size(); ++i)
                          bytes += xelmor::EdfOfFrame(f[i], false, static_cast<int>(i) + 1);
                      EXPECT_TRUE(xelmor::WriteBytes(path, bytes));
                      return path + "#1";
                  }},
        StackCase{"tiff_float_big_endian", xelmor::PixelType::F32,
                  [](const std::string& path, const std::vector<xelmor::Frame>& f) {
                      std::vector<xelmor::TiffPage> pages;
                      for (const xelmor::Frame& frame : f)
                          pages.push_back(xelmor::TiffPageOf(frame, true));
                      EXPECT_TRUE(xelmor::WriteBytes(path, xelmor::TiffBytes(pages, true)));
                      return path + "#1";
                  }},
        StackCase{"tiff16_big_endian_one_page", xelmor::PixelType::U16,
                  [](const std::string& path, const std::vector<xelmor::Frame>& f) {
                      // Only the pattern frame f[1] is written, as a single page. It is named
                      // without an index and gives no note, because patternFirst is false.
                      EXPECT_TRUE(xelmor::WriteBytes(
                          path, xelmor::TiffBytes({xelmor::TiffPageOf(f[1], true)}, true)));
                      return path;
                  }}),
    [](const ::testing::TestParamInfo<StackCase>& info) { return info.param.name; });

// The file holds two ground frames, so the valid frame indices are 0 and 1. Frame 2 is out of
// range, and the dataset path /entry/data/nothing does not exist.
TEST(XelmorSimDetectorFrames, BadFrameNamesStopWithTheirMessage) {
    const std::string path = Temp("bad_frames.h5");
    std::filesystem::remove(path);
    const xelmor::Frame ground = PatternFrame({}, xelmor::PixelType::U16, 4);
    WriteHdf5(path, {ground, ground}, xelmor::Hdf5Compression::BitshuffleLz4, false);
    struct Case {
        std::string recorded, err;
    };
    for (const Case& c :
         {Case{path + "::/entry/data/data#2", "Cannot read the image " + path +
                                                  "::/entry/data/data: there is no frame 2; its "
                                                  "frames are 0 to 1.\n"},
          Case{path + "::/entry/data/nothing#0", "Cannot read the image " + path +
                                                     ": the HDF5 path /entry/data/nothing does not "
                                                     "exist.\n"}}) {
        const Outcome o =
            Sim(Args() + " --recorded " + Quote(c.recorded) + " --image-width 200 --json -");
        // A bad frame name stops the run with exit code 2 and leaves stdout empty; only the
        // message is printed.
        EXPECT_EQ(o.exitCode, kBadInput);
        EXPECT_EQ(o.err, c.err);
        EXPECT_EQ(o.out, "");
    }
}

} // namespace
