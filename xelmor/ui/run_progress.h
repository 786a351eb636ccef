// Long work of the window run on a worker thread with a progress dialog and Cancel: a short run
// ends before anything is shown; a long one keeps the windows painted, takes no input but
// Cancel and shows how far it has got.
#pragma once

#include <QString>

#include <functional>

#include "xelmor/core/simulation.h"

class QWidget;

namespace xelmor {

// How long a run may take before the program waits for it with its event loop running (until
// then the window waits as for any short command), and when the progress dialog appears.
struct ProgressTiming {
    int blockMs = 150;
    int showMs = 500;
};

// Runs `job` on a worker thread and returns when it has ended. `job` gets the callback to hand
// to the run: it reports the progress and asks the run to stop once the user pressed Cancel.
// While the job runs longer than `blockMs`, the program's windows take no mouse or key input
// (the progress dialog excepted) but repaint; after `showMs` the application-modal progress
// dialog "Simulating the pattern..." appears under `parent`. An exception of the job comes
// back out of this call. Runs may not nest: the caller makes sure of that.
void RunWithProgress(QWidget* parent, const std::function<void(const RunProgress&)>& job);

// The timing used from now on (tests shorten it); the default is the program's.
void SetProgressTiming(const ProgressTiming& timing);

} // namespace xelmor
