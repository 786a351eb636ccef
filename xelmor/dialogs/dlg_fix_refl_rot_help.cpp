/*
 * Shows a help page on rotating the crystal about a chosen diffraction vector G: six fixed
 * paragraphs with an OK button on the left, and a picture on the right. The picture is computed
 * again on each paint from the widget's current size. It draws the incident beam, the crystal, the
 * film with the spot, G as the normalized difference of the diffracted and incident directions,
 * and a green arc for the turn about G.
 */
#include "xelmor/dialogs/dlg_fix_refl_rot_help.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace xelmor {

namespace {

// The beam entering a crystal, a reflection's diffraction vector G, the diffracted beam to the
// spot on the film, and the turn of the crystal about G that leaves the spot in place.
class RotateAroundGPicture : public QWidget {
public:
    // Every position in paintEvent scales with width() and height(), so the minimum size bounds
    // how small the picture gets.
    explicit RotateAroundGPicture(QWidget* parent) : QWidget(parent) {
        setMinimumSize(300, 230);
        setObjectName(QStringLiteral("id1112"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), Qt::white);
        const double w = width(), h = height();
        // At the minimum size of 300 by 230 the crystal centre is (126, 142.6).
        const QPointF crystal(w * 0.42, h * 0.62);
        // The head is a filled triangle whose two sides are 10 px long and lie 0.4 rad either side
        // of the shaft direction taken from atan2 of b - a.
        auto arrow = [&p](QPointF a, QPointF b, const QColor& c, double width) {
            p.setPen(QPen(c, width));
            p.drawLine(a, b);
            const double ang = std::atan2(b.y() - a.y(), b.x() - a.x());
            const double len = 10;
            QPainterPath head;
            head.moveTo(b);
            head.lineTo(b - QPointF(len * std::cos(ang - 0.4), len * std::sin(ang - 0.4)));
            head.lineTo(b - QPointF(len * std::cos(ang + 0.4), len * std::sin(ang + 0.4)));
            head.closeSubpath();
            p.fillPath(head, c);
        };
        // The incident beam from the left.
        arrow(QPointF(8, crystal.y()), crystal - QPointF(14, 0), QColor(200, 0, 0), 2);
        p.setPen(Qt::black);
        p.drawText(QPointF(10, crystal.y() - 8), QStringLiteral("X-ray"));
        // The crystal.
        p.setPen(QPen(Qt::black, 1.5));
        p.setBrush(QColor(170, 200, 235));
        p.drawRect(QRectF(crystal - QPointF(14, 14), QSizeF(28, 28)));
        // The film on the right with the fixed spot.
        const double filmX = w - 24;
        p.setPen(QPen(Qt::darkGray, 4));
        p.drawLine(QPointF(filmX, 12), QPointF(filmX, h - 12));
        const QPointF spot(filmX, h * 0.18);
        arrow(crystal, spot - QPointF(4, -1), QColor(200, 0, 0), 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(spot, 5, 5);
        // G bisects the incident direction and the diffracted one.
        const QPointF d = spot - crystal;
        const double dl = std::hypot(d.x(), d.y());
        // The incident direction is (1, 0), so subtracting 1 from x forms the difference of unit
        // vectors. At 300 by 230: d = (150, -101.2), dl ≈ 180.9, g ≈ (-0.171, -0.559), gl ≈ 0.585,
        // and gTip ≈ (95.8, 43.7), so G points up and slightly left.
        const QPointF g(d.x() / dl - 1.0, d.y() / dl);
        const double gl = std::hypot(g.x(), g.y());
        // G is drawn as a unit vector scaled to 45% of the height.
        const QPointF gTip = crystal + QPointF(g.x() / gl, g.y() / gl) * (h * 0.45);
        arrow(crystal, gTip, QColor(0, 90, 200), 2.5);
        p.setPen(QColor(0, 90, 200));
        p.drawText(gTip + QPointF(6, 4), QStringLiteral("G"));
        // The turn about G: an ellipse around the vector near its tip.
        const QPointF mid = crystal + (gTip - crystal) * 0.7;
        // save and restore confine the translate and rotate to the arc, so the labels after it use
        // widget coordinates again.
        p.save();
        p.translate(mid);
        // Adding 90° lays the ellipse's 52 px long axis across G rather than along it.
        p.rotate(std::atan2(gTip.y() - crystal.y(), gTip.x() - crystal.x()) * 180 / M_PI + 90);
        p.setPen(QPen(QColor(0, 140, 0), 1.5));
        p.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree. The arc starts at 30° and runs 300°,
        // leaving a 60° gap.
        p.drawArc(QRectF(-26, -8, 52, 16), 30 * 16, 300 * 16);
        p.restore();
        p.setPen(QColor(0, 140, 0));
        p.drawText(mid + QPointF(-70, 0), QStringLiteral("rotate"));
        p.setPen(Qt::black);
        p.drawText(spot + QPointF(-78, -6), QStringLiteral("fixed spot"));
    }
};

} // namespace

CDlgFixReflRotHelp::CDlgFixReflRotHelp(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Rotate crystal around a selected diffraction vector G"));
    auto* layout = new QHBoxLayout(this);
    auto* text = new QVBoxLayout;
    for (const char* para :
         {"Note that low-index refelctions (such as 100, 110, 111) are usually ISOLATED SPOTS "
          "(i.e. intersections of different hyperbolas or ellipses) in the Laue pattern.",
          "Therefore, when you try to fit a recorded Laue pattern that you have no clue of the "
          "orientation, you may RIGHT CLICK on the pattern to select an isolated spot and guess a "
          "simple reflection for it.",
          "Then you can rotate the crystal around the corresponding diffraction vector G, which "
          "will change the simulated pattern but the selected spot remains unchanged.",
          "Keep rotating within 360 degrees and the simulation may fit the recorded pattern at a "
          "certain angle. Then click the button to see the crystal orientation in Lab "
          "Coordinates.",
          "If no fit is found, try another reflection or anohter spot. ",
          "See Help of Look-Up Table."}) {
        // Each paragraph becomes its own word-wrapped label built from Latin-1.
        auto* label = new QLabel(QString::fromLatin1(para), this);
        label->setWordWrap(true);
        label->setMinimumWidth(300);
        text->addWidget(label);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("id1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // The stretch pushes OK to the bottom, and the alignment puts it at the right.
    text->addStretch(1);
    text->addWidget(ok, 0, Qt::AlignRight);
    // Only the text column has a stretch factor.
    layout->addLayout(text, 1);
    layout->addWidget(new RotateAroundGPicture(this));
}

} // namespace xelmor
