// Where a tool window of the fitting work first appears: beside the main window when the screen
// has room, else over the main window's lower right corner, away from the film in the middle.
#pragma once

class QWidget;

namespace xelmor {

// Moves `tool` (a top-level window) out of the film's way of `mainWindow`.
void PlaceBesideFilm(QWidget* tool, const QWidget* mainWindow);

} // namespace xelmor
