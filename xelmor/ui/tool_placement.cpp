#include "xelmor/ui/tool_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace xelmor {

void PlaceBesideFilm(QWidget* tool, const QWidget* mainWindow) {
    if (!tool || !mainWindow)
        return;
    const QRect main = mainWindow->frameGeometry();
    QScreen* screen =
        mainWindow->screen() ? mainWindow->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : main;
    QSize size = tool->frameGeometry().size();
    if (!tool->isVisible())
        size = size.expandedTo(tool->sizeHint());
    QPoint at;
    if (main.right() + size.width() <= room.right())
        at = QPoint(main.right() + 1, main.top());
    else if (main.left() - size.width() >= room.left())
        at = QPoint(main.left() - size.width(), main.top());
    else
        at = QPoint(main.right() - size.width(), main.bottom() - size.height());
    at.setX(std::max(room.left(), std::min(at.x(), room.right() - size.width())));
    at.setY(std::max(room.top(), std::min(at.y(), room.bottom() - size.height())));
    tool->move(at);
}

} // namespace xelmor
