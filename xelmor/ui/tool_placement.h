// Where a tool window of the fitting work first appears: where it covers the least of the film
// on show and of the other tool windows, beside the main window when the screen has room.
#pragma once

#include <QList>
#include <QRect>

class QWidget;

namespace xelmor {

// Moves `tool` (a top-level window) out of the way of `film` (the film on show, in screen
// coordinates) and of the `taken` rectangles (other tool windows), on the screen of
// `mainWindow`.
void PlaceBesideFilm(QWidget* tool, const QWidget* mainWindow, const QRect& film,
                     const QList<QRect>& taken = {});

} // namespace xelmor
