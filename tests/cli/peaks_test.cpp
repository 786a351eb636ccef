// The batch simulator's observed peaks: read from a peak file or found on a recorded image,
// written back as a peak file and in the JSON; every bad input stops with its message.
#include "tests/cli/sim_run.h"

#include "bench/cases.h"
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

// A coordinate written with six decimals is off by at most half the last unit, 0.0000005 mm.
constexpr double kWrittenMm = 5e-7; // a peak file keeps 6 decimals
constexpr double kFoundMm = 0.05;   // a spot found on the image lies this close to the simulated
// The exit code expected for every bad-input case below.
constexpr int kBadInput = 2;

// Every file path put into a Sim argument string below goes through this, wrapped in single
// quotes.
std::string Quote(const std::string& path) {
    return "'" + path + "'";
}

TEST(XelmorSimPeaks, PeakFileInTheJsonAndWrittenBack) {
    const std::string in = Temp("in.peaks"), out = Temp("out.peaks");
    std::filesystem::remove(out);
    // The input mixes a comment line, commas, a blank line, tabs, a trailing "!" comment and a
    // line without intensity. The expected JSON shows the peaks ordered by falling intensity (250,
    // 10, 0), with the missing intensity as 0.
    Write(in, "# measured by hand\n1.5, -2.25, 10\n\n-30\t4.125\t250 ! strongest\n7 8\n");
    // The run without peaks gives the JSON that the rest of the output must equal once "peaks" is
    // erased.
    const Outcome plain = Sim(ReferenceArgs() + " --json -");
    const Outcome o = Sim(ReferenceArgs() + " --peaks " + Quote(in) + " --write-peaks " +
                          Quote(out) + " --json -");
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.err, "");
    nlohmann::json j = nlohmann::json::parse(o.out);
    EXPECT_EQ(j["peaks"],
              nlohmann::json::parse("[[-30, 4.125, 250], [1.5, -2.25, 10], [7, 8, 0]]"));
    // Everything else is the pattern as before.
    j.erase("peaks");
    EXPECT_EQ(j, nlohmann::json::parse(plain.out));
    // The written file has a header line, tab separators and CRLF line ends. It keeps the
    // intensity order, not the order read.
    EXPECT_EQ(Slurp(out), "# x (mm)\ty (mm)\tintensity\r\n"
                          "-30\t4.125\t250\r\n"
                          "1.5\t-2.25\t10\r\n"
                          "7\t8\t0\r\n");
    // The written file reads as the same peaks.
    const Outcome again = Sim(ReferenceArgs() + " --peaks " + Quote(out) + " --json -");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(nlohmann::json::parse(again.out)["peaks"], nlohmann::json::parse(o.out)["peaks"]);
}

// A bad-input case: its test-name suffix, the arguments added to the reference run, and the exact
// stderr expected.
struct BadCase {
    std::string name, args, err;
};

// gtest prints a failing parameter through this, by its name.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

// This runs when the suite is instantiated, so every file the cases name is written, or removed,
// before any of these tests runs.
std::vector<BadCase> BadCases() {
    const std::string empty = Temp("empty.peaks"), nan = Temp("nan.peaks");
    const std::string text = Temp("text.peaks"), many = Temp("many.peaks");
    const std::string missing = Temp("missing.peaks"), notImage = Temp("not-an-image.png");
    // A readable file with only a comment and blank CRLF lines. Zero peaks has its own message,
    // distinct from an unreadable file.
    Write(empty, "# nothing measured\r\n\r\n");
    Write(nan, "1 2 3\nNaN 4 5\n");
    Write(text, "1 2 3\n4 5 bright\n");
    // Four values on one line; a peak takes two or three.
    Write(many, "1 2 3 4\n");
    // Text under a .png name. The width cases expect only the width message for it, so the width
    // is checked before the file is decoded.
    Write(notImage, "these are words, not pixels\n");
    // Removed so the missing-file case holds even if an earlier run left a file there.
    std::filesystem::remove(missing);
    std::vector<BadCase> cases = {
        {"empty_file", " --peaks " + Quote(empty), "The peak file " + empty + " holds no peaks.\n"},
        {"nan", " --peaks " + Quote(nan),
         "Peak file " + nan + ", line 2: \"NaN\" is not a finite number.\n"},
        {"text", " --peaks " + Quote(text),
         "Peak file " + text + ", line 2: \"bright\" is not a number.\n"},
        {"four_values", " --peaks " + Quote(many),
         "Peak file " + many + ", line 1: too many values; a peak is x y [intensity] (mm).\n"},
        {"missing_file", " --peaks " + Quote(missing),
         "Cannot read the peak file " + missing + ".\n"},
        {"write_without_peaks", " --write-peaks " + Quote(Temp("nowhere.peaks")),
         "--write-peaks: give the peaks with --peaks or --recorded.\n"},
        {"no_width", " --recorded " + Quote(notImage),
         "--recorded: give the image's real width with --image-width MM.\n"},
        {"zero_width", " --recorded " + Quote(notImage) + " --image-width 0",
         "--image-width: Enter a number between 0.1 and 10000.\n"},
        {"negative_width", " --recorded " + Quote(notImage) + " --image-width -5",
         "--image-width: Enter a number between 0.1 and 10000.\n"},
    };
#ifdef XELMOR_SIM_IMAGE
    // These cases need the image reader, which only XELMOR_SIM_IMAGE builds include.
    cases.push_back({"not_an_image", " --recorded " + Quote(notImage) + " --image-width 100",
                     "Cannot create the image or import the file " + notImage + "!\n"});
    // A flat grey image: nothing stands out of it.
    const std::string flat = Temp("flat.png");
    // A uniform 300 x 200 image at level 128 has nothing above its background, so the spot search
    // must report none.
    QImage grey(300, 200, QImage::Format_Grayscale8);
    grey.fill(128);
    EXPECT_TRUE(grey.save(QString::fromStdString(flat)));
    cases.push_back({"no_peaks_found", " --recorded " + Quote(flat) + " --image-width 100",
                     "No peaks were found in the image " + flat + ".\n"});
#endif
    return cases;
}

class XelmorSimBadPeaks : public ::testing::TestWithParam<BadCase> {};

// Each bad input must exit with 2 and exactly its message, print nothing to stdout, and leave no
// .pdat file behind.
TEST_P(XelmorSimBadPeaks, MessageAndExitTwoAndNothingWritten) {
    const BadCase& c = GetParam();
    // Each case gets its own pdat path, removed first, so a file left by another case or an
    // earlier run cannot satisfy or spoil the check.
    const std::string pdat = Temp("bad_" + c.name + ".pdat");
    std::filesystem::remove(pdat);
    const Outcome o = Sim(ReferenceArgs() + c.args + " --json - --pdat " + Quote(pdat));
    EXPECT_EQ(o.exitCode, kBadInput);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.out, "");
    EXPECT_FALSE(std::filesystem::exists(pdat));
}

// Test names come from each case's name, so those names must be unique and valid gtest
// identifiers.
INSTANTIATE_TEST_SUITE_P(Inputs, XelmorSimBadPeaks, ::testing::ValuesIn(BadCases()),
                         [](const ::testing::TestParamInfo<BadCase>& info) {
                             return info.param.name;
                         });

// Both options together are rejected by the argument parser, so a.peaks and b.tif need not exist.
TEST(XelmorSimPeaks, PeakFileAndImageExcludeEachOther) {
    const Outcome o = Sim(ReferenceArgs() + " --peaks a.peaks --recorded b.tif --image-width 9");
    // Only a non-zero code is checked; the message is the parser's, ending with its --help hint.
    EXPECT_NE(o.exitCode, 0);
    EXPECT_EQ(o.err, "--peaks excludes --recorded\nRun with --help for more information.\n");
}

#ifdef XELMOR_SIM_IMAGE

// One recorded image: its test name, the file extension (which picks QImageWriter's format), its
// pixel type, and the dark flag handed to the frame settings.
struct ImageCase {
    std::string name, file;
    xelmor::PixelType type;
    bool dark;
};

void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << c.name;
}

// The image of a pattern as a camera records it, written with Qt's image writers.
void WriteImage(const xelmor::Frame& f, const std::string& path) {
    // Rows are copied one by one because QImage aligns each scan line to 4 bytes, while the
    // frame's rows are packed at width times bytes per pixel.
    const bool wide = f.Type() == xelmor::PixelType::U16;
    QImage image(f.width, f.height, wide ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8);
    const std::size_t rowBytes = static_cast<std::size_t>(f.width) * (wide ? 2 : 1);
    const auto* pixels = static_cast<const unsigned char*>(f.View().pixels);
    for (int y = 0; y < f.height; ++y)
        std::memcpy(image.scanLine(y), pixels + rowBytes * static_cast<std::size_t>(y), rowBytes);
    QImageWriter writer(QString::fromStdString(path));
    ASSERT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    // Reading the file back must give the same pixel format. A writer that stored 16 bits as 8
    // fails here, before the spot search.
    ASSERT_EQ(QImage(QString::fromStdString(path)).format(), image.format());
}

class XelmorSimRecorded : public ::testing::TestWithParam<ImageCase> {};

// The reference pattern with its film shifted, drawn into an image that covers the film (1200 x
// 900 pixels for 200 x 150 mm) with spots of sigma 1.5 pixels, background and noise: the spot
// search finds every spot where the pattern has it.
TEST_P(XelmorSimRecorded, FindsThePatternsSpots) {
    const ImageCase& c = GetParam();
    // The same shift, 4 and -2.5, goes into the frame placement below, so the drawn spots sit
    // where this pattern puts them.
    const std::string args = ReferenceArgs() + " --shift 4 -2.5";
    const Outcome plain = Sim(args + " --json -");
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const nlohmann::json pattern = nlohmann::json::parse(plain.out);
    xelmor::PeakList spots;
    // Positions from the JSON are divided by 10 into the peak list's units. Each simulated spot
    // becomes a synthetic peak with the pattern's intensity.
    for (const auto& s : pattern["spots"])
        spots.push_back({s["x"].get<double>() / 10, s["y"].get<double>() / 10,
                         s["intensity"].get<double>(), false, false});
    // More than ten spots are required so the matching below tests something.
    ASSERT_GT(spots.size(), 10u);

    xelmor::SyntheticFrameSettings s;
    s.width = 1200;
    s.height = 900;
    // The 200 matches --image-width 200 below, and 4, -2.5 the simulator's shift.
    s.placement = {200.0, 4.0, -2.5};
    s.type = c.type;
    s.dark = c.dark;
    // The 8-bit image uses settings that fit its range: background 60 plus peak height 190 reaches
    // 250, under 255. It has a slight slope, read noise 1 and no shot noise.
    if (c.type == xelmor::PixelType::U8) {
        s.background = 60;
        s.slopeX = s.slopeY = 0.01;
        s.peakHeight = 190;
        s.readNoise = 1;
        s.shotNoise = false;
    }
    const std::string image = Temp("recorded." + c.file), written = Temp(c.name + ".peaks");
    WriteImage(xelmor::RenderSyntheticFrame(spots, s), image);
    std::filesystem::remove(written);

    const Outcome o = Sim(args + " --recorded " + Quote(image) + " --image-width 200 --json - " +
                          "--write-peaks " + Quote(written));
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const nlohmann::json peaks = nlohmann::json::parse(o.out)["peaks"];
    // An equal count means no spot missed and no extra peak found in the noise.
    ASSERT_EQ(peaks.size(), spots.size());
    for (const xelmor::ObservedPeak& spot : spots) {
        // 1e9 starts the minimum above any real distance, so the first peak always replaces it.
        double nearest = 1e9;
        for (const auto& p : peaks)
            nearest = std::min(
                nearest, std::hypot(p[0].get<double>() - spot.x, p[1].get<double>() - spot.y));
        EXPECT_LT(nearest, kFoundMm) << spot.x << ", " << spot.y;
    }
    // The first peak is one of the strongest spots (the pattern has several of equal
    // intensity); the file holds the JSON's peaks in its order.
    bool strongest = false;
    // The reference intensity is that of spots[0]. Any spot within 1 percent of it counts, since
    // several share it, provided the first found peak lies within kFoundMm of it.
    for (const xelmor::ObservedPeak& spot : spots)
        strongest = strongest || (spot.intensity > 0.99 * spots[0].intensity &&
                                  std::hypot(peaks[0][0].get<double>() - spot.x,
                                             peaks[0][1].get<double>() - spot.y) < kFoundMm);
    EXPECT_TRUE(strongest);
    // The written file is read with the library's own reader and compared with the JSON peaks in
    // order, within the six-decimal rounding.
    const xelmor::PeakFileRead read = xelmor::ReadPeakFile(written);
    ASSERT_FALSE(read.failure) << read.failure->text;
    ASSERT_EQ(read.peaks.size(), peaks.size());
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        EXPECT_NEAR(read.peaks[i].x, peaks[i][0].get<double>(), kWrittenMm);
        EXPECT_NEAR(read.peaks[i].y, peaks[i][1].get<double>(), kWrittenMm);
    }
}

// A 16-bit TIFF with dark off and default settings, and an 8-bit PNG with dark on and the fixed
// 8-bit settings above.
INSTANTIATE_TEST_SUITE_P(
    Images, XelmorSimRecorded,
    ::testing::Values(ImageCase{"ccd_tiff16", "tif", xelmor::PixelType::U16, false},
                      ImageCase{"film_png8", "png", xelmor::PixelType::U8, true}),
    [](const ::testing::TestParamInfo<ImageCase>& info) { return info.param.name; });

#endif

} // namespace
