/*
 * Builds the user-facing messages for indexing and refinement failures, each with the exclamation
 * icon, by filling counts and distances into fixed sentences. Distances pass through Mm, so every
 * message shows them with the same formatting and unit.
 */
#include "xelmor/index/index_messages.h"

#include <string>

#include "structfile/number_format.h"

namespace xelmor {

namespace {

// Formats through FormatNumber with the argument 6 and appends the unit, so all messages show
// distances the same way.
std::string Mm(double v) {
    return FormatNumber(v, 6) + " mm";
}

} // namespace

Message NoPeaksMessage() {
    return MakeMessage("No observed peaks: indexing and refinement need the film positions of "
                       "at least two spots.",
                       MsgIcon::Exclamation);
}

Message OnePeakMessage() {
    return MakeMessage("Only one observed peak: indexing needs at least two spots to measure the "
                       "angle between them.",
                       MsgIcon::Exclamation);
}

Message PeaksOnOneSpotMessage(int peaks, double radiusMm) {
    return MakeMessage("All " + std::to_string(peaks) + " observed peaks lie within " +
                           Mm(radiusMm) +
                           " of one spot: indexing needs at least two separate spots.",
                       MsgIcon::Exclamation);
}

Message PeakNotANumberMessage(int index) {
    // The index is zero-based and is shown one-based: index 0 is reported as Peak 1.
    return MakeMessage("Peak " + std::to_string(index + 1) +
                           " has no valid position: x and y must be finite numbers (mm).",
                       MsgIcon::Exclamation);
}

Message TooFewPeaksMessage(int needed, int peaks) {
    // The argument order is the minimum first, then the count available. The grain search passes
    // the peaks left, and only when that count is below the minimum.
    return MakeMessage("Too few observed peaks to index: a solution must explain at least " +
                           std::to_string(needed) + " peaks, and there are " +
                           std::to_string(peaks) + ".",
                       MsgIcon::Exclamation);
}

Message NoSolutionMessage(int minMatched, int peaks, double radiusMm) {
    // Gives the user the settings to check when no candidate reaches minMatched within the radius.
    // The counts are filled in as given.
    return MakeMessage(
        "No orientation found: no candidate places a spot within " + Mm(radiusMm) +
            " of at least " + std::to_string(minMatched) + " of the " + std::to_string(peaks) +
            " observed peaks. Check the crystal, the geometry (transmission or back "
            "reflection, distance, tilt, shift), the index limits and the tolerance.",
        MsgIcon::Exclamation);
}

Message RefinementDivergedMessage() {
    return MakeMessage("The refinement ran away from any sensible detector or orientation. Start "
                       "from a better orientation or refine fewer parameters.",
                       MsgIcon::Exclamation);
}

Message TooFewMatchesMessage(int parameters, int needed, int matched, double radiusMm) {
    // parameters, needed and matched are reported as given; the message itself does not check that
    // matched is below needed.
    return MakeMessage("Too few matched peaks to refine " + std::to_string(parameters) +
                           " parameters: at least " + std::to_string(needed) +
                           " observed peaks must lie within " + Mm(radiusMm) +
                           " of a simulated spot, and " + std::to_string(matched) + " do.",
                       MsgIcon::Exclamation);
}

} // namespace xelmor
