/*
 * Sorts a peak list by descending intensity, stable so ties keep their incoming order.
 */
#include "xelmor/index/peaks.h"

#include <algorithm>

namespace xelmor {

void SortStrongestFirst(PeakList& peaks) {
    std::stable_sort(peaks.begin(), peaks.end(), [](const ObservedPeak& a, const ObservedPeak& b) {
        return a.intensity > b.intensity;
    });
}

} // namespace xelmor
