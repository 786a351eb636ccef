#include "xelmor/files/index_window_settings.h"

#include "xelmor/files/settings_values.h"

namespace xelmor {

namespace {

int ReadInt(const SettingsStore& store, std::string_view name, int def,
            const IndexSettingRange& range) {
    return ReadCheckedInt(
        store, IntSetting{name, def, static_cast<int>(range.min), static_cast<int>(range.max)});
}

double ReadReal(const SettingsStore& store, std::string_view name, double def,
                const IndexSettingRange& range) {
    return ReadCheckedReal(store, RealSetting{name, def, range.min, range.max});
}

bool ReadFlag(const SettingsStore& store, std::string_view name) {
    return store.ReadInt(kSettingsSection, name, 0) == 1;
}

void WriteInt(SettingsStore& store, std::string_view name, int value) {
    store.WriteInt(kSettingsSection, name, value);
}

} // namespace

IndexWindowSettings ReadIndexWindowSettings(const SettingsStore& store) {
    const IndexWindowSettings& d = kIndexWindowDefaults;
    IndexWindowSettings v;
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
    return v;
}

void WriteIndexWindowSettings(SettingsStore& store, const IndexWindowSettings& v) {
    WriteInt(store, setting::kPeakColor, v.peakColor);
    WriteInt(store, setting::kUnmatchedPeakColor, v.unmatchedColor);
    WriteInt(store, setting::kResidualColor, v.residualColor);
    WriteInt(store, setting::kPeakRingRadius, v.ringRadius);
    WriteInt(store, setting::kResidualScale, v.residualScale);
    WriteReal(store, setting::kSpotThreshold, v.spotThreshold);
    WriteInt(store, setting::kIndexPeaks, v.indexPeaks);
    WriteReal(store, setting::kIndexMatchRadius, v.matchRadiusMm);
    WriteReal(store, setting::kIndexTolerance, v.toleranceDeg);
    WriteInt(store, setting::kIndexLimit, v.indexLimit);
    WriteInt(store, setting::kIndexSolutions, v.solutions);
    WriteInt(store, setting::kRefineDistance, v.refineDistance ? 1 : 0);
    WriteInt(store, setting::kRefineTilt, v.refineTilt ? 1 : 0);
    WriteInt(store, setting::kRefineShift, v.refineShift ? 1 : 0);
}

} // namespace xelmor
