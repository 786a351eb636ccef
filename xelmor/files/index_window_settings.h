// What the window's indexing of a recorded image keeps between runs of the program: how found
// peaks and residuals are drawn and the options of the spot search, the automatic indexing and
// the refinement, with their accepted ranges, read from and written to the settings store.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "xelmor/files/settings.h"
#include "xelmor/index/grains.h"

namespace xelmor {

// Colours are 0xRRGGBB. The ring radius is in 0.1 mm of screen (as the markers' sizes: it does
// not follow the zoom); residual lines are drawn `residualScale` times as long as they are; the
// spot search's threshold is in noise sigmas; the indexing and refinement options start at the
// batch simulator's defaults.
struct IndexWindowSettings {
    int peakColor = 0x00E000;
    int unmatchedColor = 0xFF00FF;
    int residualColor = 0xFF8000;
    int ringRadius = 25;
    int residualScale = 1;
    double spotThreshold = 5.0;
    int indexPeaks = 12;
    double matchRadiusMm = 0.5;
    double toleranceDeg = 0.2;
    int indexLimit = 5;
    int solutions = 10;
    bool refineDistance = false;
    bool refineTilt = false;
    bool refineShift = false;
    // Several grains: how many the search seeks (1: the single-crystal search), the colours of
    // the grains' spots (grain n takes colour (n - 1) modulo their count), and whether the
    // refinement frees the cell's shape (its deviatoric strain).
    int grains = 1;
    std::array<int, 4> grainColors = {0xFF4040, 0x00C0FF, 0xFFD000, 0xC060FF};
    bool refineStrain = false;
    // The peaks a grain (or a single crystal's solution) explains at least: none until the user
    // chooses it, and then each search takes its own default (see MinMatchedFor). And the further
    // phases' crystal files, in the order they were added.
    std::optional<int> minMatched;
    std::vector<std::string> phaseFiles;

    bool operator==(const IndexWindowSettings&) const = default;
};

inline constexpr IndexWindowSettings kIndexWindowDefaults{};

// The accepted ranges; a stored value outside its range (or missing) reads as the default.
struct IndexSettingRange {
    double min, max;
};
inline constexpr IndexSettingRange kColorRange{0, 0xFFFFFF};
inline constexpr IndexSettingRange kRingRadiusRange{5, 200};
inline constexpr IndexSettingRange kResidualScaleRange{1, 100};
inline constexpr IndexSettingRange kSpotThresholdRange{1, 100};
inline constexpr IndexSettingRange kIndexPeaksRange{3, 200};
inline constexpr IndexSettingRange kMatchRadiusRange{0.01, 10};
inline constexpr IndexSettingRange kToleranceRange{0.01, 5};
inline constexpr IndexSettingRange kIndexLimitRange{1, 20};
inline constexpr IndexSettingRange kSolutionsRange{1, 100};
inline constexpr IndexSettingRange kGrainsRange{1, 50};
inline constexpr IndexSettingRange kMinMatchedRange{kMinMatchedMin, kMinMatchedMax};

// Whether the options ask for the grain search (several grains or further phases) rather than
// the single-crystal one.
bool SearchesGrains(const IndexWindowSettings& values);
// The peaks a grain or a solution must explain in the search `grains` tells: the value chosen,
// else that search's own default (GrainOptions' for grains, IndexOptions' for one crystal).
int MinMatchedFor(const IndexWindowSettings& values, bool grains);

IndexWindowSettings ReadIndexWindowSettings(const SettingsStore& store);
// Stores every value that differs from what the store gives now (its own or the default). The
// phase files are one text, the paths one a line (a path holds no line break).
void WriteIndexWindowSettings(SettingsStore& store, const IndexWindowSettings& values);

} // namespace xelmor
