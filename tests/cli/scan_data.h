// The recorded images of a synthetic scan as files, for the scan indexer's tests: 40 16-bit TIFF
// frames of one silicon crystal in two grains, the pattern document to start from and the list
// of the images. They are made once and shared by every test process (ctest runs the tests of
// one program as processes of their own, side by side): the first to come makes them under a
// lock, the others wait for it and read them.
#pragma once

#include "bench/scan_cases.h"
#include "structfile/text_file.h"
#include "xelmor/files/pattern_doc.h"

#include <QImage>
#include <QImageWriter>
#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <unistd.h>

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

// The folder of the scan's files: pattern.ptn, point_00.tif ... point_39.tif, images.txt (their
// paths, one a line).
inline std::string ScanData() {
    namespace fs = std::filesystem;
    static const std::string dir = [] {
        const fs::path folder = fs::path(::testing::TempDir()) / "xelmor_scan_data";
        fs::create_directories(folder);
        const int lock = ::open((folder / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lock >= 0)
            ::flock(lock, LOCK_EX);
        const fs::path stamp = folder / "made";
        std::string made;
        if (!xelmor::ReadFileBytes(stamp.string(), made) || made != kScanDataVersion) {
            fs::remove(stamp);
            const xelmor::ScanCase& scan = Scan();
            EXPECT_FALSE(xelmor::SavePatternDocument((folder / "pattern.ptn").string(), scan.pattern));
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

} // namespace xelmor_scan_test
