// The recorded images of a synthetic scan as files, for the scan indexer's tests: 40 16-bit TIFF
// frames of one silicon crystal in two grains, the pattern document to start from and the list
// of the images. They are made once and shared by every test process (ctest runs the tests of
// one program as processes of their own, side by side): the first to come makes them under a
// lock, the others wait for it and read them. And the checks of a scan's results against the
// true orientations.
#pragma once

#include "bench/scan_cases.h"
#include "structfile/text_file.h"
#include "xelmor/core/lattice.h"
#include "xelmor/files/pattern_doc.h"

#include <QImage>
#include <QImageWriter>
#include <QString>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace xelmor_scan_test {

inline constexpr int kScanImages = 40;
inline constexpr int kFrameWidth = 1024, kFrameHeight = 768;
inline constexpr double kImageWidthMm = 160;

// Change when the images change: older folders are then made again.
inline constexpr const char* kScanDataVersion = "scan-data 2";

inline const xelmor::ScanCase& Scan() {
    static const xelmor::ScanCase scan =
        xelmor::MakeScanCase(XELMOR_BIN_DIR, kScanImages, kFrameWidth, kFrameHeight, kImageWidthMm);
    return scan;
}

inline std::string ImageName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "point_%02d.tif", i);
    return name;
}

inline bool WriteTiff(const xelmor::Frame& frame, const std::string& path) {
    QImage image(frame.width, frame.height, QImage::Format_Grayscale16);
    const auto* pixels = static_cast<const unsigned char*>(frame.View().pixels);
    const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * 2;
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(image.scanLine(y), pixels + rowBytes * static_cast<std::size_t>(y), rowBytes);
    QImageWriter writer(QString::fromStdString(path));
    return writer.write(image);
}

// Where the scan's files lie (ScanData makes them).
inline std::string ScanDataFolder() {
    return (std::filesystem::path(::testing::TempDir()) / "xelmor_scan_data").string();
}

// The folder of the scan's files, made if need be: pattern.ptn, point_00.tif ... point_39.tif,
// images.txt (their paths, one a line).
inline std::string ScanData() {
    namespace fs = std::filesystem;
    static const std::string dir = [] {
        const fs::path folder = ScanDataFolder();
        fs::create_directories(folder);
        const int lock = ::open((folder / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lock >= 0)
            ::flock(lock, LOCK_EX);
        const fs::path stamp = folder / "made";
        std::string made;
        if (!xelmor::ReadFileBytes(stamp.string(), made) || made != kScanDataVersion) {
            fs::remove(stamp);
            const xelmor::ScanCase& scan = Scan();
            EXPECT_FALSE(
                xelmor::SavePatternDocument((folder / "pattern.ptn").string(), scan.pattern));
            std::string list;
            for (int i = 0; i < scan.images; ++i) {
                const std::string path = (folder / ImageName(i)).string();
                EXPECT_TRUE(WriteTiff(xelmor::RenderScanFrame(scan, i), path)) << path;
                list += path + "\n";
            }
            xelmor::SaveFile((folder / "images.txt").string(), list);
            xelmor::SaveFile(stamp.string(), kScanDataVersion);
        }
        if (lock >= 0)
            ::close(lock);
        return folder.string();
    }();
    return dir;
}

// Every result of a folder by file name (without ".json"): the parsed objects.
inline std::map<std::string, nlohmann::json> Results(const std::string& dir) {
    std::map<std::string, nlohmann::json> results;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().extension() != ".json")
            continue;
        std::string bytes;
        EXPECT_TRUE(xelmor::ReadFileBytes(e.path().string(), bytes)) << e.path();
        results[e.path().stem().string()] = nlohmann::json::parse(bytes, nullptr, false);
    }
    return results;
}

inline xelmor::Mat3 Inverse(const xelmor::Mat3& m) {
    xelmor::Mat3 inv{};
    const double det = xelmor::Determinant(m);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            inv[c][r] = (m[(r + 1) % 3][(c + 1) % 3] * m[(r + 2) % 3][(c + 2) % 3] -
                         m[(r + 1) % 3][(c + 2) % 3] * m[(r + 2) % 3][(c + 1) % 3]) /
                        det;
    return inv;
}

// The misorientation of two orientations of a cubic crystal, degrees: the smallest rotation
// over the 24 proper rotations of the cube (the signed permutations of determinant 1), which
// act on the indices as they do on the axes.
inline double CubicMisorientationDeg(const xelmor::Mat3& a, const xelmor::Mat3& b) {
    const xelmor::Mat3 bInverse = Inverse(b);
    const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    double best = 180;
    for (const auto& perm : perms) {
        for (int signs = 0; signs < 8; ++signs) {
            xelmor::Mat3 n{};
            for (int r = 0; r < 3; ++r)
                n[r][perm[r]] = (signs >> r & 1) ? -1 : 1;
            if (xelmor::Determinant(n) < 0)
                continue;
            const xelmor::Mat3 q = xelmor::Multiply(a, xelmor::Multiply(n, bInverse));
            const double c = std::clamp((q[0][0] + q[1][1] + q[2][2] - 1) / 2, -1.0, 1.0);
            best = std::min(best, std::acos(c) * 180 / std::acos(-1.0));
        }
    }
    return best;
}

inline xelmor::Mat3 OrientOf(const nlohmann::json& result) {
    xelmor::Mat3 m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = result["orient"][r][c].get<double>();
    return m;
}

// The orientation found for a point lies this close to its true one (the spot centroids carry
// a few hundredths of a millimetre at 40 mm).
inline constexpr double kFoundDeg = 0.05;

// Checks a result of point i: indexed, of that point, with (up to the crystal's symmetry) its
// true orientation.
inline void ExpectTrueOrientation(const nlohmann::json& result, int i) {
    ASSERT_TRUE(result.is_object()) << i;
    ASSERT_FALSE(result.contains("failure")) << i << ": " << result["failure"];
    EXPECT_EQ(result["index"], i);
    EXPECT_EQ(result["image"], ImageName(i));
    EXPECT_LT(CubicMisorientationDeg(OrientOf(result), xelmor::ScanTrueOrientation(Scan(), i)),
              kFoundDeg)
        << i;
}

} // namespace xelmor_scan_test
