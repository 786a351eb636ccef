// What the tools that index a recorded image need of the main window: the input check, the
// observed peaks, the spot search, and setting new values into the parameter set with the
// pattern following.
#pragma once

#include <functional>

#include "xelmor/core/params.h"
#include "xelmor/index/peaks.h"

namespace xelmor {

struct IndexHooks {
    // A spectrum, a crystal and a geometry are present; otherwise the warning of the first one
    // missing is shown and the answer is false.
    std::function<bool()> checkInputs;
    // The observed peaks (mm, strongest first); never null once set.
    std::function<const PeakList*()> peaks;
    // Runs the spot search on the recorded image; false (after its message) when it found
    // nothing or there is no image.
    std::function<bool()> findSpots;
    // Changes the parameter set, shows the new values in the control panel and simulates them.
    // False when the run was cancelled: then the parameter set and the pattern are as before.
    std::function<bool(const std::function<void(CParameterSet&)>&)> simulate;
};

} // namespace xelmor
