/*
 * Shows the crystal's orientation in the fixed lab frame. LabOrientationPlanes turns the given
 * orientation matrix and the parameter set's reciprocal basis into the planes perpendicular to z',
 * x' and y'. These fill a read-only 3 by 3 grid, shown beside a sketch of the axes and a fixed
 * explanation. The not-perpendicular warning appears once, on the first show. Set Abs. Orientation
 * writes the z' and x' planes into the parameter set with the rotations zeroed and then calls the
 * apply callback; Copy puts the planes on the clipboard as text.
 */
#include "xelmor/tools/lab_orientations.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "structfile/number_format.h"
#include "xelmor/core/params.h"
#include "xelmor/ui/dialog_buttons.h"
#include "xelmor/ui/input_controls.h"
#include "xelmor/ui/seams.h"

namespace xelmor {

namespace {

// The lab frame: z' towards the source along the beam, x' horizontal, y' up, with the
// crystal at the origin and the plane perpendicular to z' drawn as a tilted square.
class LabAxesPicture : public QWidget {
public:
    explicit LabAxesPicture(QWidget* parent) : QWidget(parent) { setFixedSize(170, 170); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), Qt::white);
        const QPointF o(85, 95);
        // Draws a line from the origin to tip and a filled arrowhead there. u is the unit vector
        // along the axis and n is its normal, so the head's base lies 9 px back from the tip and 4
        // px to each side. For x', u is (1,0) and n is (0,1), so the base corners are at tip +
        // (-9, ±4).
        auto axis = [&](QPointF tip, const QString& name, QPointF labelAt) {
            p.setPen(QPen(Qt::black, 1.5));
            p.drawLine(o, tip);
            const QPointF d = tip - o;
            const double len = std::hypot(d.x(), d.y());
            const QPointF u(d.x() / len, d.y() / len), n(-u.y(), u.x());
            QPolygonF head;
            head << tip << tip - u * 9 + n * 4 << tip - u * 9 - n * 4;
            p.setBrush(Qt::black);
            p.drawPolygon(head);
            p.drawText(labelAt, name);
        };
        // The plane perpendicular to z'.
        QPolygonF plane;
        // A parallelogram whose top and bottom edges are both 80 px long but shifted 15 px apart,
        // so the square looks tilted.
        plane << o + QPointF(-45, -30) << o + QPointF(35, -30) << o + QPointF(50, 30)
              << o + QPointF(-30, 30);
        p.setPen(QPen(QColor(0, 90, 200), 1));
        p.setBrush(QColor(200, 220, 250, 160));
        p.drawPolygon(plane);
        axis(o + QPointF(70, 0), QStringLiteral("x'"), o + QPointF(74, 5));
        axis(o + QPointF(0, -78), QStringLiteral("y'"), o + QPointF(6, -72));
        // z' points down and to the left at (-55, 55), the oblique third axis of the sketch.
        axis(o + QPointF(-55, 55), QStringLiteral("z'"), o + QPointF(-42, 50));
        // The incident beam runs against z'.
        p.setPen(QPen(QColor(200, 0, 0), 2, Qt::DashLine));
        // The dashed beam lies on the z' line beyond its tip, from (-75,75) to (-58,58), so it
        // arrives along that axis.
        p.drawLine(o + QPointF(-75, 75), o + QPointF(-58, 58));
        p.setPen(QColor(200, 0, 0));
        p.drawText(QPointF(34, 168), QStringLiteral("X-ray"));
    }
};

QString Text10(double v) {
    return QString::fromStdString(FormatNumber(v, 10));
}

} // namespace

CLabOrientations::CLabOrientations(const Mat3& orient, CParameterSet* params,
                                   std::function<void()> apply, QWidget* parent)
    : QDialog(parent), m_pBar(params), m_apply(std::move(apply)) {
    setWindowTitle(QStringLiteral("Current Crystal Orientation in fixed Lab Coordinate System"));
    // Computed once. The grid, the warning, Set and Copy all use this copy, so later changes to
    // the parameter set's basis do not reach an open window.
    m_planes = LabOrientationPlanes(orient, m_pBar->m_Recip);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const char* heads[3] = {"( h ", "k", "l )"};
    for (int c = 0; c < 3; ++c) {
        auto* head = new QLabel(QString::fromLatin1(heads[c]), this);
        head->setAlignment(Qt::AlignCenter);
        grid->addWidget(head, 0, c + 1);
    }
    const char* rows[3] = {"Plane perpendicular to z'", "Plane perpendicular to x'",
                           "Plane perpendicular to y'"};
    // Object names of the nine edits, row by row. The z' row takes the first three ids, then x',
    // then y'.
    const int ids[9] = {1200, 1104, 1105, 1107, 1108, 1109, 1110, 1111, 1112};
    // The row order z', x', y' matches the row labels and the ids above.
    const Hkl* planes[3] = {&m_planes.z, &m_planes.x, &m_planes.y};
    for (int r = 0; r < 3; ++r) {
        auto* label = new QLabel(QString::fromLatin1(rows[r]), this);
        grid->addWidget(label, r + 1, 0);
        const double v[3] = {planes[r]->h, planes[r]->k, planes[r]->l};
        for (int c = 0; c < 3; ++c) {
            auto* e = new CEdit_Color(this);
            e->setObjectName(QStringLiteral("id%1").arg(ids[r * 3 + c]));
            e->setReadOnly(true);
            e->setText(Text10(v[c]));
            m_pEdit[r * 3 + c] = e;
            grid->addWidget(e, r + 1, c + 1);
        }
        label->setBuddy(m_pEdit[r * 3]);
    }
    layout->addLayout(grid);

    auto* middle = new QHBoxLayout;
    middle->addWidget(new LabAxesPicture(this));
    m_pExplanation = new QPlainTextEdit(this);
    m_pExplanation->setObjectName(QStringLiteral("id1253"));
    m_pExplanation->setReadOnly(true);
    m_pExplanation->setPlainText(QString::fromStdString(LabOrientationExplanation()));
    m_pExplanation->setMinimumSize(380, 170);
    middle->addWidget(m_pExplanation, 1);
    layout->addLayout(middle);

    auto* buttons = new QHBoxLayout;
    QPushButton* set = DialogButton(this, 1165, QStringLiteral("Set Abs. Orientation"));
    QPushButton* copy = DialogButton(this, 1255, QStringLiteral("Copy"));
    QPushButton* ok = DialogButton(this, 1, QStringLiteral("OK"), true);
    buttons->addWidget(set);
    buttons->addWidget(copy);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(set, &QPushButton::clicked, this, &CLabOrientations::OnSetAbsOrientation);
    connect(copy, &QPushButton::clicked, this, &CLabOrientations::OnCopy);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CLabOrientations::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // m_bWarned limits the message to the first show; hiding and showing the dialog again does not
    // repeat it.
    if (m_bWarned)
        return;
    m_bWarned = true;
    if (!m_planes.perpendicular)
        ShowMessage(this, LabPlanesNotPerpendicularMessage());
}

void CLabOrientations::OnSetAbsOrientation() {
    CParameterSet& p = *m_pBar;
    // The z' plane becomes H K L and the x' plane becomes h k l; the y' plane is not written. All
    // three rotations are reset to 0.
    p.m_H = m_planes.z.h, p.m_K = m_planes.z.k, p.m_L = m_planes.z.l;
    p.m_h = m_planes.x.h, p.m_k = m_planes.x.k, p.m_l = m_planes.x.l;
    p.m_Rot1 = p.m_Rot2 = p.m_Rot3 = 0;
    // The callback is optional. Without it, the parameter set changes and nothing else follows.
    if (m_apply)
        m_apply();
}

void CLabOrientations::OnCopy() {
    // The clipboard pointer is checked; when there is none, Copy does nothing.
    if (QClipboard* clip = QGuiApplication::clipboard())
        clip->setText(QString::fromStdString(LabPlanesText(m_planes)));
}

} // namespace xelmor
