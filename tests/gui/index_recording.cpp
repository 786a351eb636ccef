/*
 * Writes and checks the synthetic recordings for the window's indexing tests. WriteCubicRecording
 * runs the "cubic" case, renders its spots into a 16-bit frame and saves that frame through
 * WritePng and WriteRealEdf, clearing any path whose write failed. WriteSpotsImage renders given
 * peaks the same way on a centred, flat frame. The other helpers compare results with the truth:
 * pixel depth, peaks near spots, orientations, and random peaks that fit no orientation.
 */
#include "tests/gui/index_recording.h"

#include <QDir>
#include <QImage>

#include <cmath>
#include <cstring>
#include <random>

#include "bench/cases.h"
#include "bench/frame_writers.h"
#include "bench/index_cases.h"
#include "xelmor/core/simulation.h"
#include "xelmor/index/indexing.h"

namespace xelmor::test {

namespace {

bool WritePng(const Frame& frame, const QString& path) {
    QImage image(frame.width, frame.height, QImage::Format_Grayscale16);
    const auto& pixels = std::get<std::vector<std::uint16_t>>(frame.pixels);
    // Rows are copied one at a time because a QImage scanline may be padded beyond width * 2
    // bytes, while the frame's pixels are packed row after row.
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(image.scanLine(y), pixels.data() + static_cast<std::size_t>(y) * frame.width,
                    static_cast<std::size_t>(frame.width) * sizeof(std::uint16_t));
    return image.save(path, "PNG");
}

// The frame's grey values as 32-bit reals, a 64th of their size (fractions the spot search
// must read as they are), in an EDF file.
bool WriteRealEdf(const Frame& frame, const QString& path) {
    const auto& grey = std::get<std::vector<std::uint16_t>>(frame.pixels);
    Frame real = Frame::Zero(frame.width, frame.height, PixelType::F32);
    auto& values = std::get<std::vector<float>>(real.pixels);
    for (std::size_t i = 0; i < grey.size(); ++i)
        values[i] = static_cast<float>(grey[i]) / 64.0f;
    return WriteBytes(path.toStdString(), EdfOfFrame(real, false));
}

} // namespace

int FrameBits(const Frame* frame) {
    if (!frame)
        return 0;
    switch (frame->Type()) {
    case PixelType::U8:
        return 8;
    case PixelType::U16:
        return 16;
    case PixelType::U32:
    case PixelType::F32:
        break;
    }
    // U32 and F32 both fall through to 32.
    return 32;
}

int PeaksNearSpots(const PeakList& peaks, const std::vector<CDot>& spots, double radiusMm) {
    int near = 0;
    for (const ObservedPeak& p : peaks) {
        for (const CDot& s : spots) {
            // Spot coordinates are divided by 10 to meet the peaks' millimetres; the break counts
            // each peak once, however many spots lie near it.
            if (std::hypot(p.x - s.x / 10, p.y - s.y / 10) <= radiusMm) {
                ++near;
                break;
            }
        }
    }
    return near;
}

Mat3 OrientationOf(const CParameterSet& p) {
    return OrientationMatrix(p.m_Recip, p.m_H, p.m_K, p.m_L, p.m_h, p.m_k, p.m_l, p.m_RotCrystSeq,
                             p.m_Rot1, p.m_Rot2, p.m_Rot3);
}

Recording WriteCubicRecording(const QString& dir, const QString& dataDir, int pixelWidth,
                              double widthMm) {
    Recording r;
    r.truth = IndexCase("cubic", dataDir.toStdString());
    SimulationResult run;
    RunSimulation(r.truth, run);
    r.orient = run.orient;
    r.spots = run.spots;
    r.widthMm = widthMm;
    r.pixelWidth = pixelWidth;
    // The height follows the film's aspect, rounded: 2048 on a 4:3 film gives 1536.
    r.pixelHeight = static_cast<int>(pixelWidth * r.truth.m_FilmHeight / r.truth.m_FilmWidth + 0.5);
    SyntheticFrameSettings s;
    s.width = r.pixelWidth;
    s.height = r.pixelHeight;
    // The film shifts are divided by 10, the same as the spot positions.
    s.placement = FramePlacement{widthMm, r.truth.m_ShiftX / 10, r.truth.m_ShiftY / 10};
    r.path = QDir(dir).filePath(QStringLiteral("cubic.png"));
    r.edfPath = QDir(dir).filePath(QStringLiteral("cubic.edf"));
    const Frame frame = RenderSyntheticFrame(PeaksOfPattern(run.spots), s);
    // A failed write clears its path, so callers test the path with isEmpty.
    if (!WritePng(frame, r.path))
        r.path.clear();
    if (!WriteRealEdf(frame, r.edfPath))
        r.edfPath.clear();
    return r;
}

void WriteSpotsImage(const QString& path, const PeakList& spots, int pixelWidth, int pixelHeight,
                     double widthMm) {
    SyntheticFrameSettings s;
    s.width = pixelWidth;
    s.height = pixelHeight;
    s.placement = FramePlacement{widthMm, 0, 0};
    // Sigma 2 and zero slopes give isolated spots on a flat background.
    s.spotSigma = 2.0;
    s.slopeX = s.slopeY = 0;
    WritePng(RenderSyntheticFrame(spots, s), path);
}

bool SameOrientation(const Recording& r, const Mat3& a, double tolDeg) {
    // Degrees become radians: 0.1 degrees is about 0.001745 rad.
    return SamePattern(r.truth, a, r.orient, tolDeg * std::acos(-1.0) / 180);
}

PeakList RandomPeaks(int count, double halfWidthMm, unsigned seed) {
    // A fixed seed gives the same peaks on every run; the intensities fall from 1000, so the list
    // is ordered brightest first.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> at(-halfWidthMm, halfWidthMm);
    PeakList peaks;
    for (int i = 0; i < count; ++i) {
        const double x = at(random), y = at(random);
        peaks.push_back({x, y, 1000.0 - i});
    }
    return peaks;
}

} // namespace xelmor::test
