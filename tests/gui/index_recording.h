// Recorded Laue images for the window's indexing tests: a known silicon pattern rendered as a
// 16-bit CCD frame and written as a PNG file, the truth it was made from, and peaks that explain
// nothing. (A library of its own: the frame and match headers name types the window's headers
// name too.)
#pragma once

#include <QString>

#include <vector>

#include "xelmor/core/lattice.h"
#include "xelmor/core/params.h"
#include "xelmor/core/spot.h"
#include "xelmor/index/peaks.h"

namespace xelmor {
struct Frame;
}

namespace xelmor::test {

struct Recording {
    CParameterSet truth; // the pattern the image shows, normalised by its run
    Mat3 orient{};       // its orientation matrix
    std::vector<CDot> spots;
    QString path;       // the PNG file
    QString edfPath;    // the same frame as real values (a 64th of the grey values) in EDF
    double widthMm = 0; // the image's real width; it lies on the film centre
    int pixelWidth = 0, pixelHeight = 0;
};

// The "cubic" indexing case (silicon, transmission at 40 mm, a general orientation) with the
// crystal and spectrum of `dataDir`, rendered over `widthMm` as a `pixelWidth` wide frame of the
// film's aspect with Gaussian spots, background and noise, written to `dir` as "cubic.png" and,
// as 32-bit real values, "cubic.edf".
Recording WriteCubicRecording(const QString& dir, const QString& dataDir, int pixelWidth = 2048,
                              double widthMm = 200);

// Isolated Gaussian spots at the peaks' positions (mm) on a flat background with noise, a
// `pixelWidth` x `pixelHeight` frame over `widthMm` on the film centre, written to `path` as a
// 16-bit PNG.
void WriteSpotsImage(const QString& path, const PeakList& spots, int pixelWidth, int pixelHeight,
                     double widthMm);

// Whether the orientation `a` gives the recording's pattern (the same lattice up to the
// crystal's symmetry, within `tolDeg`).
bool SameOrientation(const Recording& r, const Mat3& a, double tolDeg = 0.1);

// The bits a pixel of the frame holds (8, 16 or 32); 0 without a frame.
int FrameBits(const Frame* frame);

// How many of the peaks lie within `radiusMm` of a spot.
int PeaksNearSpots(const PeakList& peaks, const std::vector<CDot>& spots, double radiusMm);

// The orientation matrix of a parameter set.
Mat3 OrientationOf(const CParameterSet& p);

// `count` peaks at random positions within +-halfWidthMm of the film centre: no orientation
// explains them, so the indexing tries every pair.
PeakList RandomPeaks(int count, double halfWidthMm, unsigned seed = 5);

} // namespace xelmor::test
