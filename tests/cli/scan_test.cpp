// The scan indexer run as a user runs it, on a synthetic scan of 40 16-bit frames of one silicon
// crystal in two grains: every image indexed with its true orientation and the summary table of
// the map; the same results on any number of threads, after a killed run is resumed, and when
// the list is split in chunks; an unreadable image reported while the rest is indexed; images of
// one file name in two folders; bad input; progress on a terminal; a compressed HDF5 stack of
// frames split in chunks, killed and resumed. And the list's own rules.
#include "tests/cli/sim_run.h"

#ifdef XELMOR_SIM_IMAGE

#include "bench/frame_writers.h"
#include "cli/scan_frames.h"
#include "cli/scan_list.h"
#include "tests/cli/scan_data.h"
#include "xelmor/files/pattern_doc.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace xelmor_sim_test;
using namespace xelmor_scan_test;
namespace fs = std::filesystem;

constexpr int kImagesFailed = 1, kCannotRun = 2;

std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

// A fresh output folder of this test (each test has names of its own; the folder of its last
// run is replaced).
std::string OutDir(const std::string& name) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("xelmor_scan_" + name);
    fs::remove_all(dir);
    return dir.string();
}

std::string Pattern() {
    return ScanData() + "/pattern.ptn";
}

std::string ImageArg(int i) {
    return Quote(ScanData() + "/" + ImageName(i));
}

// The scan of the whole list into `out` with the further arguments.
Outcome ScanAll(const std::string& out, const std::string& more = "") {
    return RunProgram(XELMOR_SCAN, Quote(Pattern()) + " @" + Quote(ScanData() + "/images.txt") +
                                       " --image-width 160 --out " + Quote(out) + more);
}

// The bytes of every result file of a folder by name.
std::map<std::string, std::string> ResultBytes(const std::string& dir) {
    std::map<std::string, std::string> bytes;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".json")
            bytes[e.path().filename().string()] = Slurp(e.path().string());
    return bytes;
}

// Files that are neither results nor the scan's own: temporary files left behind.
std::vector<std::string> Strays(const std::string& dir) {
    std::vector<std::string> strays;
    const std::set<std::string> own = {"orientations.csv", "scan.ptn", "scan.settings",
                                       ".orientations.lock"};
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() != ".json" && !own.count(name))
            strays.push_back(name);
    }
    return strays;
}

// Every point indexed with its true orientation, most from their neighbour's, and quietly (no
// terminal); the table lists the map in order: the counts, the orientation matrix of each
// result, the rotation angles that make each point (grain B's too, as the symmetric equivalent
// nearest to the pattern), and the misorientation to the first point: the drift within grain A,
// the boundary's angle for grain B. --summary rebuilds the same table.
TEST(XelmorScan, EveryImageIndexedWithItsTrueOrientation) {
    const std::string out = OutDir("whole");
    const Outcome o = ScanAll(out, " --jobs 2");
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, "");
    const auto results = Results(out);
    ASSERT_EQ(results.size(), static_cast<std::size_t>(kScanImages));
    int fromNeighbour = 0;
    for (int i = 0; i < kScanImages; ++i) {
        const nlohmann::json& r = results.at(ImageName(i));
        ExpectTrueOrientation(r, i);
        fromNeighbour += r["found_by"] == "previous" ? 1 : 0;
        EXPECT_EQ(r.contains("solutions"), r["found_by"] == "search") << i;
        EXPECT_FALSE(r.contains("grains")) << i;
        // Nearly every peak found is a spot of the final orientation.
        EXPECT_GE(r["refined"]["matched"].get<double>(), 0.9 * r["peaks"].size()) << i;
    }
    EXPECT_GE(fromNeighbour, kScanImages * 3 / 4);
    EXPECT_EQ(results.at(ImageName(0))["found_by"], "pattern");
    EXPECT_EQ(results.at(ImageName(kScanImages / 2))["found_by"], "search");

    const std::string csv = out + "/orientations.csv";
    const auto table = Table(csv);
    ASSERT_EQ(table.size(), static_cast<std::size_t>(kScanImages + 1));
    EXPECT_EQ(table[0], (std::vector<std::string>{"index",     "image",     "matched",
                                                  "peaks",     "rms_mm",    "orient_11",
                                                  "orient_12", "orient_13", "orient_21",
                                                  "orient_22", "orient_23", "orient_31",
                                                  "orient_32", "orient_33", "rot1",
                                                  "rot2",      "rot3",      "misorientation_deg",
                                                  "found_by",  "failure"}));
    const xelmor::Mat3 first = xelmor::ScanTrueOrientation(Scan(), 0);
    for (int i = 0; i < kScanImages; ++i) {
        const auto& row = table[static_cast<std::size_t>(i) + 1];
        const nlohmann::json& r = results.at(ImageName(i));
        ASSERT_EQ(row.size(), 20u);
        EXPECT_EQ(row[0], std::to_string(i));
        EXPECT_EQ(row[1], ImageName(i));
        EXPECT_EQ(std::stoi(row[2]), r["refined"]["matched"].get<int>());
        EXPECT_EQ(std::stoi(row[3]), static_cast<int>(r["peaks"].size()));
        EXPECT_EQ(std::stod(row[4]), r["refined"]["rms_after_mm"].get<double>());
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(std::stod(row[5 + static_cast<std::size_t>(k)]),
                      r["orient"][k / 3][k % 3].get<double>());
        const xelmor::Vec3 truth = xelmor::ScanRotation(Scan(), i);
        for (std::size_t a = 0; a < 3; ++a)
            EXPECT_NEAR(std::stod(row[14 + a]), truth[a], kFoundDeg) << i;
        EXPECT_NEAR(std::stod(row[17]),
                    CubicMisorientationDeg(xelmor::ScanTrueOrientation(Scan(), i), first),
                    kFoundDeg)
            << i;
        EXPECT_EQ(row[18], r["found_by"]);
        EXPECT_EQ(row[19], "");
    }
    // Across the boundary the misorientation jumps to the grains' angle.
    EXPECT_LT(std::stod(table[kScanImages / 2][17]), 5);
    EXPECT_GT(std::stod(table[kScanImages / 2 + 1][17]), 20);

    const std::string written = Slurp(csv);
    fs::remove(csv);
    const Outcome summary = RunProgram(XELMOR_SCAN, "--summary " + Quote(out));
    ASSERT_EQ(summary.exitCode, 0) << summary.err;
    EXPECT_EQ(Slurp(csv), written);
}

// The chains of images are cut at the same places whatever the threads: one thread and three
// give the same bytes.
TEST(XelmorScan, SameResultsWhateverTheThreads) {
    const std::string one = OutDir("one_thread"), three = OutDir("three_threads");
    ASSERT_EQ(ScanAll(one, " --jobs 1").exitCode, 0);
    ASSERT_EQ(ScanAll(three, " --jobs 3").exitCode, 0);
    const auto a = ResultBytes(one), b = ResultBytes(three);
    EXPECT_EQ(a.size(), static_cast<std::size_t>(kScanImages));
    EXPECT_TRUE(a == b);
    EXPECT_EQ(Slurp(one + "/orientations.csv"), Slurp(three + "/orientations.csv"));
}

// Starts the scan without a shell and returns its process id.
pid_t StartScan(const std::string& out) {
    const std::string list = "@" + ScanData() + "/images.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execl(XELMOR_SCAN, XELMOR_SCAN, Pattern().c_str(), list.c_str(), "--image-width", "160",
              "--out", out.c_str(), "--jobs", "1", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// A run killed half way leaves whole results only; the rerun skips them, indexes the rest, and
// ends with the results of a run that was never stopped: each image once, byte for byte the
// same, no temporary file left.
TEST(XelmorScan, KilledRunResumesToTheSameResults) {
    const std::string killed = OutDir("killed"), whole = OutDir("never_killed");
    const pid_t pid = StartScan(killed);
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::size_t before = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        before = fs::exists(killed) ? ResultBytes(killed).size() : 0;
        if (before >= 6)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the scan ended before it was killed";
    const auto partial = Results(killed);
    ASSERT_GE(partial.size(), 6u);
    ASSERT_LT(partial.size(), static_cast<std::size_t>(kScanImages));
    for (const auto& [name, json] : partial)
        EXPECT_TRUE(json.is_object() && json.contains("orient")) << name;

    const Outcome rerun = ScanAll(killed, " --jobs 2");
    ASSERT_EQ(rerun.exitCode, 0) << rerun.err;
    ASSERT_EQ(ScanAll(whole, " --jobs 1").exitCode, 0);
    const auto resumed = ResultBytes(killed);
    EXPECT_EQ(resumed.size(), static_cast<std::size_t>(kScanImages));
    EXPECT_TRUE(resumed == ResultBytes(whole));
    EXPECT_EQ(Strays(killed), std::vector<std::string>{});
    EXPECT_EQ(Slurp(killed + "/orientations.csv"), Slurp(whole + "/orientations.csv"));
}

// The scan's even points (0, 2, ..., 38: both grains) as one HDF5 stack, /entry/data/data,
// compressed with the bitshuffle-LZ4 filter through its installed plugin and the NeXus default
// of its file; made once for every test process, as the scan's files are.
constexpr int kStackFrames = 20;
constexpr const char* kStackDataset = "/entry/data/data";

int StackPoint(int frame) {
    return 2 * frame;
}

std::string StackFile() {
    static const std::string path = [] {
        const fs::path folder = ScanData();
        const fs::path file = folder / "stack1.h5";
        const int lock =
            ::open((folder / ".stack.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lock >= 0)
            ::flock(lock, LOCK_EX);
        if (!fs::exists(file)) {
            std::vector<xelmor::Frame> frames;
            for (int i = 0; i < kStackFrames; ++i)
                frames.push_back(xelmor::RenderScanFrame(Scan(), StackPoint(i)));
            xelmor::Hdf5Dataset set;
            set.path = kStackDataset;
            set.compression = xelmor::Hdf5Compression::BitshuffleLz4;
            set.nexusDefault = true;
            const std::string made = file.string() + ".part";
            EXPECT_EQ(xelmor::WriteHdf5Frames(made, frames, set), "");
            // Compressed: far less than the raw pixels.
            EXPECT_LT(fs::file_size(made),
                      std::uintmax_t{kStackFrames} * kFrameWidth * kFrameHeight * 2);
            fs::rename(made, file);
        }
        if (lock >= 0)
            ::close(lock);
        return file.string();
    }();
    return path;
}

std::string StackName(int frame) {
    return "stack1.h5#" + std::to_string(frame);
}

// A stack named by its dataset, without a frame index, is every frame of it: chunk 0 of 2,
// killed after its first results and run again, and chunk 1 of 2 give one result a frame,
// named by the frame's index, each with the true orientation of its point; nothing left over.
TEST(XelmorScanStack, CompressedStackInChunksKilledAndResumed) {
    const std::string out = OutDir("stack");
    const std::string stack = StackFile() + "::" + kStackDataset;
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execl(XELMOR_SCAN, XELMOR_SCAN, Pattern().c_str(), stack.c_str(), "--image-width", "160",
              "--out", out.c_str(), "--jobs", "1", "--chunk", "0/2", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline &&
           !(fs::exists(out) && ResultBytes(out).size() >= 2))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the scan ended before it was killed";
    const auto partial = Results(out);
    ASSERT_GE(partial.size(), 2u);
    ASSERT_LT(partial.size(), static_cast<std::size_t>(kStackFrames / 2));
    for (const auto& [name, json] : partial)
        EXPECT_TRUE(json.is_object() && json.contains("orient")) << name;

    const std::string args =
        Quote(Pattern()) + " " + Quote(stack) + " --image-width 160 --jobs 2 --out " + Quote(out);
    const Outcome rest0 = RunProgram(XELMOR_SCAN, args + " --chunk 0/2");
    ASSERT_EQ(rest0.exitCode, 0) << rest0.err;
    const Outcome rest1 = RunProgram(XELMOR_SCAN, args + " --chunk 1/2");
    ASSERT_EQ(rest1.exitCode, 0) << rest1.err;

    const auto results = Results(out);
    ASSERT_EQ(results.size(), static_cast<std::size_t>(kStackFrames));
    for (int i = 0; i < kStackFrames; ++i) {
        const nlohmann::json& r = results.at(StackName(i));
        ASSERT_FALSE(r.contains("failure")) << i << ": " << r["failure"];
        EXPECT_EQ(r["image"], StackName(i));
        EXPECT_EQ(r["index"], i);
        EXPECT_EQ(r["frame"], i);
        EXPECT_EQ(r["source"], stack + "#" + std::to_string(i));
        EXPECT_LT(
            CubicMisorientationDeg(OrientOf(r), xelmor::ScanTrueOrientation(Scan(), StackPoint(i))),
            kFoundDeg)
            << i;
    }
    EXPECT_EQ(Strays(out), std::vector<std::string>{});
    const auto table = Table(out + "/orientations.csv");
    ASSERT_EQ(table.size(), static_cast<std::size_t>(kStackFrames + 1));
    for (int i = 0; i < kStackFrames; ++i)
        EXPECT_EQ(table[static_cast<std::size_t>(i) + 1][1], StackName(i));
}

// The list opened up: a stack without a frame index (an HDF5 file by its dataset or by its
// default image, a TIFF of two pages, an EDF file of two images) is its frames in order; a
// named frame, a single image, an unreadable file or a path that does not exist stay one entry
// each; indices follow the new list and names tell every frame apart.
TEST(XelmorScanStack, StacksOpenedIntoTheirFrames) {
    const std::string stack = StackFile();
    const std::string point = ScanData() + "/" + ImageName(3);
    const std::string missing = ::testing::TempDir() + "/no_such_scan.h5::/entry/data/data";
    const std::string pages = OutDir("pages") + ".tif", edf = OutDir("images") + ".edf";
    const xelmor::Frame small = xelmor::Frame::Zero(8, 6, xelmor::PixelType::U32);
    ASSERT_TRUE(xelmor::WriteBytes(
        pages, xelmor::TiffBytes(
                   {xelmor::TiffPageOf(small, false), xelmor::TiffPageOf(small, false)}, false)));
    ASSERT_TRUE(xelmor::WriteBytes(edf, xelmor::EdfOfFrame(small, false, 1) +
                                            xelmor::EdfOfFrame(small, false, 2)));
    std::vector<xelmor::ScanEntry> entries;
    for (const std::string& s : {point, stack + "::" + kStackDataset, stack + "#5", missing,
                                 stack + "::/entry/no_such_data", stack, pages, edf})
        entries.push_back({s, "", static_cast<int>(entries.size()), {}});
    xelmor::OpenStacks(entries);
    ASSERT_EQ(entries.size(),
              static_cast<std::size_t>(1 + kStackFrames + 1 + 1 + 1 + kStackFrames + 2 + 2));
    std::vector<std::string> sources;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].index, static_cast<int>(i));
        sources.push_back(entries[i].source);
    }
    std::vector<std::string> expected = {point};
    for (int i = 0; i < kStackFrames; ++i)
        expected.push_back(stack + "::" + kStackDataset + "#" + std::to_string(i));
    expected.push_back(stack + "#5");
    expected.push_back(missing);
    expected.push_back(stack + "::/entry/no_such_data");
    for (int i = 0; i < kStackFrames; ++i)
        expected.push_back(stack + "#" + std::to_string(i));
    for (const std::string& file : {pages, edf})
        for (const char* frame : {"#0", "#1"})
            expected.push_back(file + frame);
    EXPECT_EQ(sources, expected);
    ASSERT_TRUE(entries[3].detector);
    EXPECT_EQ(entries[3].detector->frame, 2);
    EXPECT_EQ(entries[3].detector->dataset, kStackDataset);
    EXPECT_EQ(entries[21].detector->frame, 5);
    EXPECT_FALSE(entries[22].detector->frame);

    // The same stack listed twice: its frames are told apart by their place in the list.
    ASSERT_FALSE(xelmor::NameEntries(entries));
    EXPECT_EQ(entries[0].name, ImageName(3));
    EXPECT_EQ(entries[22].name, "no_such_scan.h5");
    EXPECT_EQ(entries[23].name, "stack1.h5");
    EXPECT_EQ(entries[45].name, fs::path(pages).filename().string() + "#1");
    EXPECT_EQ(entries[46].name, fs::path(edf).filename().string() + "#0");
    for (const auto& [at, frame] : {std::pair{3, 2}, std::pair{21, 5}, std::pair{29, 5}}) {
        const std::string& name = entries[static_cast<std::size_t>(at)].name;
        EXPECT_EQ(name.rfind(std::to_string(at) + "_", 0), 0u) << name;
        EXPECT_TRUE(name.size() > StackName(frame).size() &&
                    name.compare(name.size() - StackName(frame).size(), std::string::npos,
                                 StackName(frame)) == 0)
            << name;
    }

    // Each frame read as the detector reader reads it; the one missing file says why.
    xelmor::ScanFrameFiles files{xelmor::ScanFrameFiles::PictureReader{}};
    const xelmor::Frame truth = xelmor::RenderScanFrame(Scan(), StackPoint(7));
    for (std::size_t at : {std::size_t{8}, std::size_t{24 + 7}}) {
        const xelmor::RecordedFrameRead read = files.Read(entries[at]);
        ASSERT_TRUE(read.frame) << read.failure.text;
        EXPECT_TRUE(read.frame->pixels == truth.pixels) << at;
    }
    const xelmor::RecordedFrameRead none = files.Read(entries[22]);
    EXPECT_FALSE(none.frame);
    EXPECT_NE(none.failure.text.find("no_such_scan.h5"), std::string::npos) << none.failure.text;
}

// Chunk 0 of 3 indexes exactly every third image from the first; chunks 1 and 2, run at the same
// time into the same folder, add the rest: every image once, each with its true orientation, and
// the table of the last run to end lists them all.
TEST(XelmorScan, ChunksTogetherGiveTheWhole) {
    const std::string out = OutDir("chunks");
    const Outcome first = ScanAll(out, " --chunk 0/3 --jobs 1");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    std::set<std::string> names;
    for (const auto& [name, json] : Results(out))
        names.insert(name);
    std::set<std::string> expected;
    for (int i = 0; i < kScanImages; i += 3)
        expected.insert(ImageName(i));
    EXPECT_EQ(names, expected);

    const std::string list = ScanData() + "/images.txt";
    const std::string one = "'" + std::string(XELMOR_SCAN) + "' " + Quote(Pattern()) + " @" +
                            Quote(list) + " --image-width 160 --out " + Quote(out) + " --jobs 1";
    const int status = std::system(
        ("(" + one + " --chunk 1/3 & " + one + " --chunk 2/3 & wait) >/dev/null 2>&1").c_str());
    ASSERT_EQ(status, 0);
    const auto results = Results(out);
    ASSERT_EQ(results.size(), static_cast<std::size_t>(kScanImages));
    for (int i = 0; i < kScanImages; ++i)
        ExpectTrueOrientation(results.at(ImageName(i)), i);
    // The runs of chunks 1 and 2 ended one after the other, each rebuilding the table.
    const auto table = Table(out + "/orientations.csv");
    ASSERT_EQ(table.size(), static_cast<std::size_t>(kScanImages + 1));
    for (int i = 0; i < kScanImages; ++i)
        EXPECT_EQ(table[static_cast<std::size_t>(i) + 1][0], std::to_string(i));
}

// Among good images, one that is no image, one that does not exist and one without spots: each
// gets a result that says why, the others are indexed, the run says how many failed and exits
// 1, and the table lists the failures. A rerun keeps their results and says so again; with
// --retry-failed it tries them once more.
TEST(XelmorScan, UnreadableImageReportedAndTheRestIndexed) {
    const std::string out = OutDir("unreadable");
    const std::string junk = OutDir("junk") + ".tif";
    Write(junk, "not an image");
    const std::string missing = ::testing::TempDir() + "/no_such_point.tif";
    const std::string blank = OutDir("blank") + ".tif";
    ASSERT_TRUE(
        WriteTiff(xelmor::Frame::Zero(kFrameWidth, kFrameHeight, xelmor::PixelType::U16), blank));
    const std::string args = Quote(Pattern()) + " " + ImageArg(0) + " " + Quote(junk) + " " +
                             ImageArg(1) + " " + Quote(missing) + " " + ImageArg(2) + " " +
                             Quote(blank) + " --image-width 160 --jobs 2 --out " + Quote(out);
    const std::string junkMessage = "Cannot create the image or import the file " + junk + "!";
    const std::string missingMessage =
        "Cannot create the image or import the file " + missing + "!";
    const Outcome o = RunProgram(XELMOR_SCAN, args);
    EXPECT_EQ(o.exitCode, kImagesFailed);
    EXPECT_NE(o.err.find(junk + ": " + junkMessage + "\n"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(missing + ": " + missingMessage + "\n"), std::string::npos) << o.err;
    const std::string blankMessage = "No peaks were found in the image " + blank + ".";
    EXPECT_NE(o.err.find(blank + ": " + blankMessage + "\n"), std::string::npos) << o.err;
    const std::string count = "3 of 6 images failed; their results in " + out + " say why.\n";
    EXPECT_NE(o.err.find(count), std::string::npos) << o.err;

    const auto results = Results(out);
    ASSERT_EQ(results.size(), 6u);
    const std::string junkName = fs::path(junk).filename().string();
    EXPECT_EQ(results.at(junkName),
              nlohmann::json::parse(nlohmann::json{
                  {"image", junkName}, {"index", 1}, {"source", junk}, {"failure", junkMessage}}
                                        .dump()));
    EXPECT_EQ(results.at("no_such_point.tif")["failure"], missingMessage);
    EXPECT_EQ(results.at(fs::path(blank).filename().string())["failure"], blankMessage);
    for (int i = 0; i < 3; ++i) {
        const nlohmann::json& r = results.at(ImageName(i));
        ASSERT_FALSE(r.contains("failure")) << i;
        EXPECT_LT(CubicMisorientationDeg(OrientOf(r), xelmor::ScanTrueOrientation(Scan(), i)),
                  kFoundDeg);
    }
    const auto table = Table(out + "/orientations.csv");
    ASSERT_EQ(table.size(), 7u);
    EXPECT_EQ(table[2][1], junkName);
    EXPECT_EQ(table[2][19], junkMessage);
    EXPECT_EQ(table[2][2], "");
    EXPECT_EQ(table[3][19], "");

    // The failures stay failures: counted again, not redone unless asked.
    const Outcome again = RunProgram(XELMOR_SCAN, args);
    EXPECT_EQ(again.exitCode, kImagesFailed);
    EXPECT_EQ(again.err, count);
    const Outcome retried = RunProgram(XELMOR_SCAN, args + " --retry-failed");
    EXPECT_EQ(retried.exitCode, kImagesFailed);
    EXPECT_NE(retried.err.find(junk + ": " + junkMessage + "\n"), std::string::npos);
}

// Two images called point_00.tif in two folders (different points) keep a result each, named
// by their folders.
TEST(XelmorScan, ImagesOfOneNameInTwoFoldersKeepTheirResults) {
    const std::string out = OutDir("same_names"), base = OutDir("rows");
    fs::create_directories(base + "/row1");
    fs::create_directories(base + "/row2");
    fs::copy_file(ScanData() + "/" + ImageName(0), base + "/row1/point_00.tif");
    fs::copy_file(ScanData() + "/" + ImageName(3), base + "/row2/point_00.tif");
    const Outcome o =
        RunProgram(XELMOR_SCAN, Quote(Pattern()) + " " + Quote(base + "/row1/point_00.tif") + " " +
                                    Quote(base + "/row2/point_00.tif") +
                                    " --image-width 160 --out " + Quote(out));
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const auto results = Results(out);
    ASSERT_EQ(results.size(), 2u);
    const nlohmann::json& a = results.at("row1_point_00.tif");
    const nlohmann::json& b = results.at("row2_point_00.tif");
    EXPECT_EQ(a["source"], base + "/row1/point_00.tif");
    EXPECT_LT(CubicMisorientationDeg(OrientOf(a), xelmor::ScanTrueOrientation(Scan(), 0)),
              kFoundDeg);
    EXPECT_LT(CubicMisorientationDeg(OrientOf(b), xelmor::ScanTrueOrientation(Scan(), 3)),
              kFoundDeg);
}

// On a terminal the run shows its count, rate and time left on one line rewritten in place.
TEST(XelmorScan, ProgressOnATerminal) {
    const std::string out = OutDir("terminal");
    const std::string command = "'" + std::string(XELMOR_SCAN) + "' " + Quote(Pattern()) + " " +
                                ImageArg(0) + " " + ImageArg(1) + " " + ImageArg(2) +
                                " --image-width 160 --jobs 1 --out " + Quote(out);
    // script(1) runs the command on a pseudo-terminal and copies what it shows to stdout.
    const Outcome o = RunProgram("script", "-q -e -c " + Quote(command) + " /dev/null");
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("\r\033[K3 of 3 images (0 failed), "), std::string::npos) << o.out;
    EXPECT_NE(o.out.find(" images/s"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find(" left"), std::string::npos) << o.out;
}

struct BadCase {
    std::string name, args, err;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

// The cases are listed before any test runs: they name the scan's files without making them.
std::vector<BadCase> BadCases() {
    const std::string pattern = ScanDataFolder() + "/pattern.ptn";
    const std::string image = Quote(ScanDataFolder() + "/" + ImageName(0));
    const std::string never = Quote(pattern) + " " + image + " --out " +
                              Quote(::testing::TempDir() + "/xelmor_scan_never");
    const std::string base = never + " --image-width 160";
    const std::string notPattern = ::testing::TempDir() + "/xelmor_scan_not_a_pattern.ptn";
    Write(notPattern, "no pattern");
    return {
        {"no_width", never, "--image-width is required\nRun with --help for more information.\n"},
        {"width_zero", never + " --image-width 0",
         "--image-width: Enter a number between 0.1 and 10000.\n"},
        {"chunk_past_the_end", base + " --chunk 3/3",
         "--chunk: give I/N, the I-th of N slices (0 <= I < N), such as 0/4.\n"},
        {"chunk_not_numbers", base + " --chunk a/b",
         "--chunk: give I/N, the I-th of N slices (0 <= I < N), such as 0/4.\n"},
        {"jobs_zero", base + " --jobs 0", "--jobs: Enter an integer between 1 and 1024.\n"},
        {"refine_list", base + " --refine orient,size",
         "--refine: 'size' cannot be refined; use orient, strain, distance, tilt or shift, "
         "separated by commas.\n"},
        {"no_images", Quote(pattern) + " --image-width 160 --out " + Quote(::testing::TempDir()),
         "No images to index: name them, or a list of them as @LIST.\n"},
        {"missing_list", base + " @" + Quote(::testing::TempDir() + "/no_such_list.txt"),
         "Cannot read the image list " + ::testing::TempDir() + "/no_such_list.txt.\n"},
        {"not_a_pattern",
         Quote(notPattern) + " " + image + " --image-width 160 --out " +
             Quote(::testing::TempDir()),
         "Failed to open the file. An empty pattern is created.\n"},
        {"summary_of_no_scan", "--summary " + Quote(::testing::TempDir() + "/no_such_scan"),
         "No scan results in " + ::testing::TempDir() + "/no_such_scan: " + ::testing::TempDir() +
             "/no_such_scan/scan.ptn is missing.\n"},
    };
}

class XelmorScanBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(XelmorScanBadInput, MessageAndNothingIndexed) {
    const BadCase& c = GetParam();
    ScanData();
    const Outcome o = RunProgram(XELMOR_SCAN, c.args);
    EXPECT_NE(o.exitCode, 0);
    EXPECT_EQ(o.err, c.err);
    EXPECT_FALSE(fs::exists(::testing::TempDir() + "/xelmor_scan_never"));
}

INSTANTIATE_TEST_SUITE_P(Inputs, XelmorScanBadInput, ::testing::ValuesIn(BadCases()),
                         [](const ::testing::TestParamInfo<BadCase>& info) {
                             return info.param.name;
                         });

// A folder holds the results of one pattern and one set of options: a rerun with another
// pattern or another refinement is refused before anything is indexed, and the folder is kept.
TEST(XelmorScanBadInput, FolderOfAnotherScanRefused) {
    const std::string out = OutDir("another");
    const std::string one = " " + ImageArg(0) + " --image-width 160 --out " + Quote(out);
    ASSERT_EQ(RunProgram(XELMOR_SCAN, Quote(Pattern()) + one).exitCode, 0);
    const std::string before = Slurp(out + "/" + ImageName(0) + ".json");

    xelmor::CParameterSet other = Scan().pattern;
    other.m_D += 1;
    const std::string otherPattern = OutDir("other") + ".ptn";
    ASSERT_FALSE(xelmor::SavePatternDocument(otherPattern, other));
    const std::string refused =
        "The folder " + out + " holds the results of another pattern document or other settings (" +
        out + "/";
    for (const std::string& args :
         {Quote(otherPattern) + one, Quote(Pattern()) + one + " --refine orient,distance"}) {
        const Outcome o = RunProgram(XELMOR_SCAN, args);
        EXPECT_EQ(o.exitCode, kCannotRun);
        EXPECT_EQ(o.err.rfind(refused, 0), 0u) << o.err;
    }
    EXPECT_EQ(Slurp(out + "/" + ImageName(0) + ".json"), before);
}

// The names of the results: a file name alone where it is unique; folders where file names
// meet; the list index where even the paths meet; a refusal where a name made so meets another.
struct NameCase {
    std::string name;
    std::vector<std::string> sources, names;
    std::string failure;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class ScanListNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ScanListNames, UniqueResultNames) {
    const NameCase& c = GetParam();
    std::vector<xelmor::ScanEntry> entries;
    for (const std::string& s : c.sources)
        entries.push_back({s, "", static_cast<int>(entries.size()), {}});
    const std::optional<std::string> failure = xelmor::NameEntries(entries);
    EXPECT_EQ(failure.value_or(""), c.failure);
    if (c.failure.empty()) {
        std::vector<std::string> names;
        for (const xelmor::ScanEntry& e : entries)
            names.push_back(e.name);
        EXPECT_EQ(names, c.names);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ScanListNames,
    ::testing::Values(
        NameCase{"file_names",
                 {"a/p1.tif", "/data/p2.tif", "p3.tif"},
                 {"p1.tif", "p2.tif", "p3.tif"},
                 ""},
        NameCase{"one_name_two_folders",
                 {"scan/row1/p.tif", "scan/row2/p.tif", "scan/row2/q.tif"},
                 {"row1_p.tif", "row2_p.tif", "q.tif"},
                 ""},
        NameCase{"folders_that_meet_too",
                 {"x/row/p.tif", "y/row/p.tif"},
                 {"x_row_p.tif", "y_row_p.tif"},
                 ""},
        NameCase{"one_path_twice",
                 {"row/p.tif", "q.tif", "./row/p.tif"},
                 {"0_row_p.tif", "q.tif", "2_row_p.tif"},
                 ""},
        NameCase{"made_name_meets_a_file_name",
                 {"a/p.tif", "b/p.tif", "c/a_p.tif"},
                 {},
                 "The images a/p.tif and c/a_p.tif would both have the result a_p.tif.json; "
                 "rename one of them or list them from other folders."}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.name; });

// A list file: paths one a line, blanks around them dropped, comments and empty lines skipped,
// line ends of either kind; mixed with paths on the command line in order.
TEST(ScanList, ListFilesAndArgumentsInOrder) {
    const std::string list = OutDir("list") + ".txt";
    Write(list,
          "# points of row 1\r\nrow1/a.tif\r\n\r\n  row1/b c.tif \n#row1/skipped.tif\nrow2/d.tif");
    const xelmor::ScanListRead read = xelmor::ReadScanList({"first.tif", "@" + list, "last.tif"});
    ASSERT_FALSE(read.failure);
    std::vector<std::string> sources;
    for (const xelmor::ScanEntry& e : read.entries) {
        EXPECT_EQ(e.index, static_cast<int>(sources.size()));
        sources.push_back(e.source);
    }
    EXPECT_EQ(sources, (std::vector<std::string>{"first.tif", "row1/a.tif", "row1/b c.tif",
                                                 "row2/d.tif", "last.tif"}));
}

// Chunk I of N: "I/N" with 0 <= I < N; its positions are I, I + N, ...; the chunks of a list
// part it without gaps or overlaps.
TEST(ScanList, ChunksPartTheList) {
    xelmor::ScanChunk c;
    for (const char* bad : {"", "1", "1/", "/3", "3/3", "-1/3", "0/0", "1/3x", "a/3"})
        EXPECT_TRUE(xelmor::ParseChunk(bad, c)) << bad;
    ASSERT_FALSE(xelmor::ParseChunk("2/3", c));
    EXPECT_EQ(c.index, 2);
    EXPECT_EQ(c.count, 3);
    EXPECT_EQ(xelmor::ChunkPositions(10, c), (std::vector<int>{2, 5, 8}));
    for (int size : {0, 1, 7, 40}) {
        std::vector<int> all;
        for (int i = 0; i < 4; ++i) {
            const std::vector<int> part = xelmor::ChunkPositions(size, {i, 4});
            all.insert(all.end(), part.begin(), part.end());
        }
        std::sort(all.begin(), all.end());
        std::vector<int> whole(static_cast<std::size_t>(size));
        for (int i = 0; i < size; ++i)
            whole[static_cast<std::size_t>(i)] = i;
        EXPECT_EQ(all, whole) << size;
    }
}

} // namespace

#endif
