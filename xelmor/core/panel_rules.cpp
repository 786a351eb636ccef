/*
 * Converts between the panel's edit-box texts and a CParameterSet. ReadPanel parses each box
 * through the Read helpers, writes the values into the set and returns normalised texts to show
 * back. PanelTextsOf goes the other way. Lengths are stored in 0.1 mm but shown in mm, and levels
 * are stored as fractions but shown as percentages. Smaller helpers step the spot size through
 * fixed values and choose the axis and detector labels.
 */
#include "xelmor/core/panel_rules.h"

#include "structfile/number_format.h"
#include "xelmor/core/step_math.h"

#include <cmath>

namespace xelmor {

namespace {

constexpr double kLengthUnitsPerMm = 10.0; // lengths are stored in 0.1 mm
constexpr double kMinSaturate = 0.001;     // 0.1 %
constexpr double kMinTruncate = 1e-5;      // 0.001 %

// Reads a level box: its percentage as a fraction, `floor` when that is 0 or less. A number
// too large for a double reads as the text "inf" does, as no number: an infinite level would
// hide every spot and be stored as a text that no pattern file reads back.
double LevelOf(std::string_view text, double floor) {
    const double level = ParseDouble(text) / 100.0;
    // A NaN level also fails isfinite, since NaN <= 0 is false, so it falls back to `floor` as
    // well.
    return level <= 0.0 || !std::isfinite(level) ? floor : level;
}

} // namespace

std::string PanelNumber(double value) {
    return FormatNumber(value, kPanelDecimals);
}

std::string ZoomText(int zoom) {
    return std::to_string(zoom) + "%";
}

std::string PercentText(double fraction) {
    return PanelNumber(fraction * 100.0) + "%";
}

ZoomValue ReadZoom(std::string_view text) {
    // Rounded to the nearest integer and clamped while still a double, so that no typed number
    // can overflow the integer.
    const double rounded = text.empty() ? kMinZoom : std::trunc(ParseDouble(text) + 0.5);
    ZoomValue z;
    // For example, "150.4" becomes trunc(150.9) = 150 before the clamp to kMinZoom..kMaxZoom.
    z.zoom = static_cast<int>(ClampValue(rounded, kMinZoom, kMaxZoom));
    // The text is rebuilt from the clamped value, so the box shows what was stored, not what was
    // typed.
    z.text = ZoomText(z.zoom);
    return z;
}

int ZoomOfListEntry(std::string_view entry) {
    return ParseInt(entry);
}

double NormaliseAngle(double degrees) {
    // A full turn or more in either direction resets to 0 rather than wrapping, so 360 and -400
    // both give 0 while 359.5 is kept.
    return degrees >= 360.0 || degrees <= -360.0 ? 0.0 : degrees;
}

PanelValue ReadAngle(std::string_view text) {
    const EditUpdate read = ReadThroughPair(text, kAngleLimits.minimum, kAngleLimits.maximum);
    const double angle = NormaliseAngle(read.value);
    // Once reset, the box shows "0" to match the stored value instead of the typed 360.
    if (angle != read.value)
        return {angle, "0"};
    return {angle, read.text};
}

PanelValue ReadTilt(std::string_view text) {
    const EditUpdate read = ReadThroughPair(text, kAngleLimits.minimum, kAngleLimits.maximum);
    return {read.value, read.text};
}

PanelValue ReadDistance(std::string_view text) {
    const EditUpdate read = ReadThroughPair(text, kDistanceLimits.minimum, kDistanceLimits.maximum);
    // The limits apply to the typed mm value before scaling, so a typed 35 is stored as 350.
    return {read.value * kLengthUnitsPerMm, read.text};
}

PanelValue ReadShift(std::string_view text) {
    const EditUpdate read = ReadThroughPair(text, kShiftLimits.minimum, kShiftLimits.maximum);
    return {read.value * kLengthUnitsPerMm, read.text};
}

LevelValues ReadLevels(double isat, double truncate, std::string_view saturateText,
                       std::string_view truncateText) {
    LevelValues l;
    // A level of 0 or less means the pattern is not normalised yet. Saturation is then fixed at 1
    // and the set's truncate is kept, while the texts reset to 100% and 1% whatever the boxes or
    // `truncate` hold.
    if (isat <= 0.0) {
        l.saturate = 1.0;
        l.truncate = truncate;
        l.saturateText = "100%";
        l.truncateText = "1%";
        return l;
    }
    l.saturate = LevelOf(saturateText, kMinSaturate);
    l.truncate = LevelOf(truncateText, kMinTruncate);
    // Truncation must stay below saturation. For example, saturate 0.5 % and truncate 2 % make
    // truncate 0.05 %.
    if (!(l.truncate < l.saturate))
        l.truncate = l.saturate / 10.0;
    l.saturateText = PercentText(l.saturate);
    l.truncateText = PercentText(l.truncate);
    return l;
}

PanelReading ReadPanel(CParameterSet& p, const PanelTexts& texts) {
    PanelReading r;
    const ZoomValue zoom = ReadZoom(texts.zoom);
    // This is compared before the next line overwrites m_nZoom, so it records whether the clamped
    // zoom differs from the old one.
    r.zoomChanged = zoom.zoom != p.m_nZoom;
    p.m_nZoom = zoom.zoom;
    r.texts.zoom = zoom.text;

    const PanelValue d = ReadDistance(texts.distance);
    p.m_D = d.value;
    r.texts.distance = d.text;

    // The pointers let one loop fill m_Rot1..m_Rot3 in the same order as texts.rot.
    double* const rot[3] = {&p.m_Rot1, &p.m_Rot2, &p.m_Rot3};
    for (int i = 0; i < 3; ++i) {
        const PanelValue angle = ReadAngle(texts.rot[i]);
        *rot[i] = angle.value;
        r.texts.rot[i] = angle.text;
    }

    const PanelValue tilt = ReadTilt(texts.tilt);
    p.m_Tilt = tilt.value;
    r.texts.tilt = tilt.text;

    const PanelValue shiftY = ReadShift(texts.shiftY);
    p.m_ShiftY = shiftY.value;
    r.texts.shiftY = shiftY.text;
    const PanelValue shiftX = ReadShift(texts.shiftX);
    p.m_ShiftX = shiftX.value;
    r.texts.shiftX = shiftX.text;

    // This passes m_Truncate before it is overwritten, because the not-normalised branch of
    // ReadLevels keeps it as it is.
    const LevelValues levels = ReadLevels(p.m_Isat, p.m_Truncate, texts.saturate, texts.truncate);
    p.m_Saturate = levels.saturate;
    p.m_Truncate = levels.truncate;
    r.texts.saturate = levels.saturateText;
    r.texts.truncate = levels.truncateText;
    return r;
}

PanelTexts PanelTextsOf(const CParameterSet& p) {
    PanelTexts t;
    t.zoom = ZoomText(p.m_nZoom);
    // This undoes the scaling of ReadDistance, so 350 shows as "35".
    t.distance = PanelNumber(p.m_D / kLengthUnitsPerMm);
    t.rot = {PanelNumber(p.m_Rot1), PanelNumber(p.m_Rot2), PanelNumber(p.m_Rot3)};
    t.tilt = PanelNumber(p.m_Tilt);
    t.shiftY = PanelNumber(p.m_ShiftY / kLengthUnitsPerMm);
    t.shiftX = PanelNumber(p.m_ShiftX / kLengthUnitsPerMm);
    t.saturate = PercentText(p.m_Saturate);
    t.truncate = PercentText(p.m_Truncate);
    return t;
}

void ZeroAnglesAndShifts(PanelTexts& texts) {
    // assign(count, char) rather than operator=(const char*): GCC 12's optimiser warns falsely
    // (-Wrestrict) about the inlined copy of a string literal.
    for (std::string& angle : texts.rot)
        angle.assign(1, '0');
    // Only the texts change here; no parameter set is touched.
    texts.tilt.assign(1, '0');
    texts.shiftY.assign(1, '0');
    texts.shiftX.assign(1, '0');
}

double IncreaseSpotSize(double size) {
    double next;
    // Below 20 the size moves up to the next step of 1, 5, 10, 15 or 20, so 3 becomes 5 and 0.1
    // becomes 1. From 20 it grows by 10, so 20 becomes 30.
    if (size < 1.0)
        next = 1.0;
    else if (size < 5.0)
        next = 5.0;
    else if (size < 10.0)
        next = 10.0;
    else if (size < 15.0)
        next = 15.0;
    else if (size < 20.0)
        next = 20.0;
    else
        next = size + 10.0;
    return ClampValue(next, kMinSpotSize, kMaxSpotSize);
}

double ReduceSpotSize(double size) {
    double next;
    // The tests use <=, so a size sitting on a step drops one step: 5 becomes 1, 12 becomes 10,
    // and 30 becomes 20.
    if (size <= 1.0)
        next = 0.1;
    else if (size <= 5.0)
        next = 1.0;
    else if (size <= 10.0)
        next = 5.0;
    else if (size <= 15.0)
        next = 10.0;
    else if (size <= 20.0)
        next = 15.0;
    else
        next = size - 10.0;
    // The result is clamped, so repeated steps stop at kMinSpotSize or kMaxSpotSize.
    return ClampValue(next, kMinSpotSize, kMaxSpotSize);
}

std::array<const char*, 3> RotationAxisLabels(int rotCrystSeq) {
    // Each case gives the axes of Rot1, Rot2 and Rot3 in order. Any value outside 0..4 takes the
    // Z, Y, X order.
    switch (rotCrystSeq) {
    case 0:
        return {"around Y", "around X", "around Z"};
    case 1:
        return {"around Y", "around Z", "around X"};
    case 2:
        return {"around X", "around Y", "around Z"};
    case 3:
        return {"around X", "around Z", "around Y"};
    case 4:
        return {"around Z", "around X", "around Y"};
    default:
        return {"around Z", "around Y", "around X"};
    }
}

DetectorLabels DetectorLabelsFor(int bTiltX) {
    // A nonzero bTiltX swaps x and y in the tilt label and both shift labels.
    if (bTiltX)
        return {"Tilt Axis x:", "Shift x:", "Shift y:"};
    return {"Tilt Axis y:", "Shift y:", "Shift x:"};
}

} // namespace xelmor
