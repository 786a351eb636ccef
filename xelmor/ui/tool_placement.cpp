#include "xelmor/ui/tool_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace xelmor {

namespace {

double Overlap(const QRect& a, const QRect& b) {
    const QRect c = a.intersected(b);
    return c.isEmpty() ? 0.0 : static_cast<double>(c.width()) * c.height();
}

// How much a place is in the way: the film counts most, other tools next, the rest of the
// main window (its panel, the margins) a little.
constexpr double kFilmWeight = 100, kTakenWeight = 10, kMainWeight = 1;

} // namespace

void PlaceBesideFilm(QWidget* tool, const QWidget* mainWindow, const QRect& film,
                     const QList<QRect>& taken) {
    if (!tool || !mainWindow)
        return;
    const QRect main = mainWindow->frameGeometry();
    QScreen* screen =
        mainWindow->screen() ? mainWindow->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : main;
    QSize size = tool->frameGeometry().size();
    if (!tool->isVisible())
        size = size.expandedTo(tool->sizeHint());
    const int w = std::min(size.width(), room.width()), h = std::min(size.height(), room.height());
    const int left = room.left(), right = room.right() - w + 1;
    const int top = room.top(), bottom = room.bottom() - h + 1;
    const auto clampX = [&](int x) { return std::clamp(x, left, std::max(left, right)); };
    const auto clampY = [&](int y) { return std::clamp(y, top, std::max(top, bottom)); };
    // Beside the main window first, then along the screen's edges; the first of the least in
    // the way wins.
    const std::vector<QPoint> places{
        {clampX(main.right() + 1), clampY(main.top())},
        {clampX(main.left() - w), clampY(main.top())},
        {clampX(main.right() + 1), clampY(main.bottom() - h + 1)},
        {right, bottom},
        {right, top},
        {left, bottom},
        {right, clampY((top + bottom) / 2)},
        {left, top},
    };
    QPoint best = places.front();
    double bestCost = -1;
    for (const QPoint& at : places) {
        const QRect r(at, QSize(w, h));
        double cost = kFilmWeight * Overlap(r, film) + kMainWeight * Overlap(r, main);
        for (const QRect& t : taken)
            cost += kTakenWeight * Overlap(r, t);
        if (bestCost < 0 || cost < bestCost) {
            best = at;
            bestCost = cost;
        }
    }
    tool->move(best);
}

} // namespace xelmor
