/*
 * Edits a width and a height in mm, either of the film or CCD or, in spot mode, of the diffraction
 * spot, where the range is always 0.01 to 20. Both edits start with the caller's values, written
 * by FormatNumber to 8 places. Validate is the single check: OK and Set as Default both run it,
 * and only when it passes are the parsed numbers written back into m_Values. Set as Default then
 * writes the values, times ten, to the settings store. In spot mode a small picture beside each
 * edit shows whether it sets the spot's extent across or up.
 */
#include "xelmor/dialogs/dlg_film_size.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "structfile/number_format.h"
#include "xelmor/core/prompts.h"
#include "xelmor/files/settings_values.h"
#include "xelmor/ui/dialog_buttons.h"
#include "xelmor/ui/seams.h"

namespace xelmor {

namespace {

// The limits of the spot size, mm.
constexpr double kSpotUpper = 20.0;
// The constructor copies these over the caller's lower and upper whenever spotMode is set.
constexpr double kSpotLower = 0.01;

// A small picture of a spot with the extent its edit sets: across for the width, up for the
// height.
class SpotSizePicture : public QWidget {
public:
    // 44 by 36 holds the 20 by 20 spot at (12, 8) with its measure line: x = 32 + 6 = 38 for the
    // height, y = 28 + 5 = 33 for the width.
    SpotSizePicture(bool vertical, QWidget* parent) : QWidget(parent), vertical_(vertical) {
        setFixedSize(44, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The spot covers x 12..32 and y 8..28. Both measure lines end on its edges.
        const QRectF spot(12, 8, 20, 20);
        p.fillRect(spot, QColor(255, 0, 0));
        p.setPen(QPen(Qt::black, 1));
        if (vertical_) {
            const double x = spot.right() + 6;
            p.drawLine(QPointF(x, spot.top()), QPointF(x, spot.bottom()));
            // Each head's tip sits on an end of the line, and its arms open back toward the middle
            // of the line.
            Arrow(p, QPointF(x, spot.top()), 0, 1);
            Arrow(p, QPointF(x, spot.bottom()), 0, -1);
        } else {
            const double y = spot.bottom() + 5;
            p.drawLine(QPointF(spot.left(), y), QPointF(spot.right(), y));
            Arrow(p, QPointF(spot.left(), y), 1, 0);
            Arrow(p, QPointF(spot.right(), y), -1, 0);
        }
    }

private:
    // An arrow head at `tip`, opening along (dx, dy).
    static void Arrow(QPainter& p, QPointF tip, double dx, double dy) {
        // Swapping dx and dy gives a perpendicular offset for the axis-aligned unit directions
        // passed here. For example, (1, 0) gives arms from the tip to (tip.x + 4, tip.y ± 3).
        const QPointF back = tip + QPointF(4 * dx, 4 * dy);
        const QPointF side(3 * dy, 3 * dx);
        p.drawLine(tip, back + side);
        p.drawLine(tip, back - side);
    }

    // True draws the height measure to the right of the spot; false draws the width measure below
    // it.
    bool vertical_;
};

} // namespace

CDlgFilmSize::CDlgFilmSize(const SizeDialogValues& values, SettingsStore* settings, QWidget* parent)
    : QDialog(parent), m_Values(values), m_pSettings(settings) {
    // From here on the range is the spot range, whatever lower and upper the caller passed.
    if (m_Values.spotMode) {
        m_Values.upper = kSpotUpper;
        m_Values.lower = kSpotLower;
    }
    setWindowTitle(m_Values.spotMode ? QStringLiteral("Diffraction Spot Size")
                                     : QStringLiteral("CCD/Film Size"));

    m_pWidth = new QLineEdit(QString::fromStdString(FormatNumber(m_Values.width, 8)), this);
    m_pWidth->setObjectName(QStringLiteral("id1152"));
    m_pHeight = new QLineEdit(QString::fromStdString(FormatNumber(m_Values.height, 8)), this);
    m_pHeight->setObjectName(QStringLiteral("id1113"));
    auto* widthLabel = new QLabel(
        m_Values.spotMode ? QStringLiteral("Spot Width:") : QStringLiteral("Width (X):"), this);
    auto* heightLabel = new QLabel(
        m_Values.spotMode ? QStringLiteral("Spot Height:") : QStringLiteral("Height (Y):"), this);
    widthLabel->setBuddy(m_pWidth);
    heightLabel->setBuddy(m_pHeight);

    auto* grid = new QGridLayout;
    grid->addWidget(widthLabel, 0, 0);
    grid->addWidget(m_pWidth, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("mm"), this), 0, 2);
    grid->addWidget(heightLabel, 1, 0);
    grid->addWidget(m_pHeight, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("mm"), this), 1, 2);
    // Column 3 exists only in spot mode. In film mode the grid has three columns.
    if (m_Values.spotMode) {
        auto* widthPicture = new SpotSizePicture(false, this);
        widthPicture->setObjectName(QStringLiteral("spotWidthPicture"));
        auto* heightPicture = new SpotSizePicture(true, this);
        heightPicture->setObjectName(QStringLiteral("spotHeightPicture"));
        grid->addWidget(widthPicture, 0, 3);
        grid->addWidget(heightPicture, 1, 3);
    }

    const auto [ok, cancel] = MakeOkCancel(this);
    QPushButton* setDefault = DialogButton(this, 1157, QStringLiteral("Set as Default"));
    connect(setDefault, &QPushButton::clicked, this, &CDlgFilmSize::OnSetAsDefault);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(setDefault);
    buttons->addStretch();

    auto* top = new QHBoxLayout(this);
    top->addLayout(grid);
    top->addSpacing(12);
    top->addLayout(buttons);
}

// Both edits are checked before either is stored. A failure leaves m_Values.width and height as
// they were. Width is checked before height, so the first edit out of range gets the focus with
// its text selected.
bool CDlgFilmSize::Validate() {
    const Message prompt =
        MakeMessage(NumberRangePrompt(m_Values.lower, m_Values.upper), MsgIcon::None);
    for (QLineEdit* edit : {m_pWidth, m_pHeight}) {
        const double v = ParseDouble(edit->text().toStdString());
        if (v < m_Values.lower || v > m_Values.upper) {
            ShowMessage(this, prompt);
            edit->setFocus();
            edit->selectAll();
            return false;
        }
    }
    m_Values.width = ParseDouble(m_pWidth->text().toStdString());
    m_Values.height = ParseDouble(m_pHeight->text().toStdString());
    return true;
}

void CDlgFilmSize::accept() {
    if (Validate())
        QDialog::accept();
}

void CDlgFilmSize::OnSetAsDefault() {
    // Only the store learns the values; they reach the pattern by OK alone.
    if (!Validate() || !m_pSettings)
        return;
    // The mm values are written times ten. For example, a width of 1.5 is stored as 15. Without a
    // store the method returns quietly after Validate has run.
    if (m_Values.spotMode)
        WriteSpotSizeDefault(*m_pSettings, m_Values.width * 10, m_Values.height * 10);
    else
        WriteFilmSizeDefault(*m_pSettings, m_Values.width * 10, m_Values.height * 10);
}

} // namespace xelmor
