// The messages of the indexing stages: bad observed peaks, no orientation found, too few
// matched peaks for a refinement.
#pragma once

#include "structfile/message.h"

namespace xelmor {

// No observed peaks were given.
Message NoPeaksMessage();
// Only one observed peak was given: no angle can be measured.
Message OnePeakMessage();
// Every peak lies within `radiusMm` of the first one.
Message PeaksOnOneSpotMessage(int peaks, double radiusMm);
// Peak `index` (0-based; shown 1-based) has a position that is not a finite number.
Message PeakNotANumberMessage(int index);
// Fewer peaks than a solution must match.
Message TooFewPeaksMessage(int needed, int peaks);
// No candidate orientation explains at least `minMatched` of the peaks.
Message NoSolutionMessage(int minMatched, int peaks, double radiusMm);
// The solver left the film behind the crystal or gave no numbers.
Message RefinementDivergedMessage();
// A refinement of `parameters` values needs `needed` matched peaks and has only `matched`.
Message TooFewMatchesMessage(int parameters, int needed, int matched, double radiusMm);

} // namespace xelmor
