/*
 * Loads and stores IndexWindowSettings in the settings store. Each number is read with its range
 * check, so a value that is missing or out of range becomes the default. A flag is true only when
 * stored as 1, and the phase files are one text with one path a line. Writing first reads what the
 * store gives now and then writes only the values that differ, so a value never changed stays
 * unstored. SearchesGrains and MinMatchedFor choose between the grain search and the
 * single-crystal search and decide which default applies.
 */
#include "xelmor/files/index_window_settings.h"

#include <cstdio>
#include <string>

#include "xelmor/files/settings_values.h"
#include "xelmor/index/grains.h"
#include "xelmor/index/indexing.h"

namespace xelmor {

namespace {

// Range bounds are doubles and are cast to int; the ranges used for integers are whole numbers.
int ReadInt(const SettingsStore& store, std::string_view name, int def,
            const IndexSettingRange& range) {
    return ReadCheckedInt(
        store, IntSetting{name, def, static_cast<int>(range.min), static_cast<int>(range.max)});
}

double ReadReal(const SettingsStore& store, std::string_view name, double def,
                const IndexSettingRange& range) {
    return ReadCheckedReal(store, RealSetting{name, def, range.min, range.max});
}

// Setting names count from 1: index 0 gives the format filled with 1.
std::string GrainColorName(std::size_t index) {
    char name[32];
    std::snprintf(name, sizeof name, setting::kGrainColorFormat, static_cast<int>(index) + 1);
    return name;
}

// Only a stored 1 reads as true; a missing flag (read as 0) or any other value is false, which
// matches the flags' default of false.
bool ReadFlag(const SettingsStore& store, std::string_view name) {
    return store.ReadInt(kSettingsSection, name, 0) == 1;
}

// Paths one a line; empty lines are skipped.
std::vector<std::string> SplitLines(const std::string& text) {
    // The loop runs while `start` is at most the size, so a last line with no trailing newline is
    // still taken. For example, "a\n\nb" gives {"a", "b"}, and "" gives no lines.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Lines are joined with a newline between them and none at the end. An empty path would vanish
// when read back, because SplitLines skips empty lines.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty())
            text += '\n';
        text += line;
    }
    return text;
}

} // namespace

IndexWindowSettings ReadIndexWindowSettings(const SettingsStore& store) {
    const IndexWindowSettings& d = kIndexWindowDefaults;
    IndexWindowSettings v;
    // Each value falls back to kIndexWindowDefaults when missing or out of range.
    v.peakColor = ReadInt(store, setting::kPeakColor, d.peakColor, kColorRange);
    v.unmatchedColor = ReadInt(store, setting::kUnmatchedPeakColor, d.unmatchedColor, kColorRange);
    v.residualColor = ReadInt(store, setting::kResidualColor, d.residualColor, kColorRange);
    v.ringRadius = ReadInt(store, setting::kPeakRingRadius, d.ringRadius, kRingRadiusRange);
    v.residualScale = ReadInt(store, setting::kResidualScale, d.residualScale, kResidualScaleRange);
    v.spotThreshold =
        ReadReal(store, setting::kSpotThreshold, d.spotThreshold, kSpotThresholdRange);
    v.indexPeaks = ReadInt(store, setting::kIndexPeaks, d.indexPeaks, kIndexPeaksRange);
    v.matchRadiusMm =
        ReadReal(store, setting::kIndexMatchRadius, d.matchRadiusMm, kMatchRadiusRange);
    v.toleranceDeg = ReadReal(store, setting::kIndexTolerance, d.toleranceDeg, kToleranceRange);
    v.indexLimit = ReadInt(store, setting::kIndexLimit, d.indexLimit, kIndexLimitRange);
    v.solutions = ReadInt(store, setting::kIndexSolutions, d.solutions, kSolutionsRange);
    v.refineDistance = ReadFlag(store, setting::kRefineDistance);
    v.refineTilt = ReadFlag(store, setting::kRefineTilt);
    v.refineShift = ReadFlag(store, setting::kRefineShift);
    v.grains = ReadInt(store, setting::kIndexGrains, d.grains, kGrainsRange);
    for (std::size_t i = 0; i < v.grainColors.size(); ++i)
        v.grainColors[i] = ReadInt(store, GrainColorName(i), d.grainColors[i], kColorRange);
    v.refineStrain = ReadFlag(store, setting::kRefineStrain);
    // Not chosen (or out of range): no value, so each search takes its own default.
    if (const int m = ReadInt(store, setting::kIndexMinMatched, 0, kMinMatchedRange); m != 0)
        v.minMatched = m;
    // An empty stored text reads as no phase files.
    v.phaseFiles = SplitLines(store.ReadString(kSettingsSection, setting::kIndexPhaseFiles, ""));
    return v;
}

void WriteIndexWindowSettings(SettingsStore& store, const IndexWindowSettings& v) {
    // Only what differs from what the store gives: a value never changed stays unstored, so a
    // later default applies to it.
    const IndexWindowSettings was = ReadIndexWindowSettings(store);
    const auto writeInt = [&store](std::string_view name, int now, int before) {
        if (now != before)
            store.WriteInt(kSettingsSection, name, now);
    };
    const auto writeReal = [&store](std::string_view name, double now, double before) {
        if (now != before)
            WriteReal(store, name, now);
    };
    writeInt(setting::kPeakColor, v.peakColor, was.peakColor);
    writeInt(setting::kUnmatchedPeakColor, v.unmatchedColor, was.unmatchedColor);
    writeInt(setting::kResidualColor, v.residualColor, was.residualColor);
    writeInt(setting::kPeakRingRadius, v.ringRadius, was.ringRadius);
    writeInt(setting::kResidualScale, v.residualScale, was.residualScale);
    writeReal(setting::kSpotThreshold, v.spotThreshold, was.spotThreshold);
    writeInt(setting::kIndexPeaks, v.indexPeaks, was.indexPeaks);
    writeReal(setting::kIndexMatchRadius, v.matchRadiusMm, was.matchRadiusMm);
    writeReal(setting::kIndexTolerance, v.toleranceDeg, was.toleranceDeg);
    writeInt(setting::kIndexLimit, v.indexLimit, was.indexLimit);
    writeInt(setting::kIndexSolutions, v.solutions, was.solutions);
    // The bools convert to 0 or 1, which is exactly what ReadFlag reads back.
    writeInt(setting::kRefineDistance, v.refineDistance, was.refineDistance);
    writeInt(setting::kRefineTilt, v.refineTilt, was.refineTilt);
    writeInt(setting::kRefineShift, v.refineShift, was.refineShift);
    writeInt(setting::kIndexGrains, v.grains, was.grains);
    for (std::size_t i = 0; i < v.grainColors.size(); ++i)
        writeInt(GrainColorName(i), v.grainColors[i], was.grainColors[i]);
    writeInt(setting::kRefineStrain, v.refineStrain, was.refineStrain);
    // A value once chosen is only ever replaced by another (the store cannot forget a value).
    if (v.minMatched && v.minMatched != was.minMatched)
        store.WriteInt(kSettingsSection, setting::kIndexMinMatched, *v.minMatched);
    // A list emptied after paths were stored is written as an empty text, which reads back as no
    // files.
    if (v.phaseFiles != was.phaseFiles)
        store.WriteString(kSettingsSection, setting::kIndexPhaseFiles, JoinLines(v.phaseFiles));
}

// Either more than one grain or any further phase file calls for the grain search.
bool SearchesGrains(const IndexWindowSettings& values) {
    return values.grains > 1 || !values.phaseFiles.empty();
}

int MinMatchedFor(const IndexWindowSettings& values, bool grains) {
    if (values.minMatched)
        return *values.minMatched;
    // With no value chosen, a default-built options object of the search in question supplies its
    // own minimum.
    return grains ? GrainOptions{}.minMatched : IndexOptions{}.minMatched;
}

} // namespace xelmor
