/*
 * Dialog for calibrating the screen zoom. It draws a red bar meant to be 100 mm long at the
 * screen's reported resolution. The user measures the bar and types its length. accept stores the
 * length in m_values only if it parses fully and lies between 1 and 1000000 mm. Otherwise the
 * dialog stays open with the text selected. CalibZoomOf turns such a length into whole tenths of a
 * millimetre.
 */
#include "xelmor/dialogs/dlg_calib_zoom.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>

#include "xelmor/core/prompts.h"
#include "xelmor/ui/seams.h"

namespace xelmor {

namespace {

constexpr double kMinLength = 1.0;
constexpr double kMaxLength = 1000000.0;

// The bar and its dimension line, drawn in units of 0.1 mm of nominal screen with y up, so that
// at 100 % the bar is 100 mm long when the screen reports its resolution truly.
class CalibBar : public QWidget {
public:
    explicit CalibBar(QWidget* parent) : QWidget(parent) {
        // At 96 dpi the size is 1200 × 96 / 254 = 453.5, rounded to 454 pixels wide, and 170 units
        // give 64 pixels high.
        setFixedSize(Px(1200, logicalDpiX()), Px(170, logicalDpiY()));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(Qt::black, 0));
        // The extension lines at x = 100 and x = 1100 lie 1000 units (100 mm) apart. The dimension
        // line between them starts and ends at the arrow bases 30 units inside. A short tick at x
        // = 600 marks the middle.
        Line(p, 100, -50, 100, -150);
        Line(p, 1100, -50, 1100, -150);
        Line(p, 130, -120, 1070, -120);
        // A positive back points the head left, toward the extension line at 100. A negative back
        // points it right, toward 1100.
        Arrow(p, 100, 30);
        Arrow(p, 1100, -30);
        Line(p, 600, -100, 600, -140);
        // The bar: 1000 units from x = 101, 15 units high above y = -70.
        p.fillRect(QRect(Dev(101, -55), Dev(1101, -70)).adjusted(0, 0, -1, -1), Qt::red);
    }

private:
    // There are 254 tenths of a millimetre in an inch, so units × dpi / 254 gives device pixels.
    static int Px(int units, int dpi) { return static_cast<int>(std::lround(units * dpi / 254.0)); }
    // y is negated because the drawing units point up while device y points down.
    QPoint Dev(int x, int y) const { return {Px(x, logicalDpiX()), Px(-y, logicalDpiY())}; }
    void Line(QPainter& p, int x1, int y1, int x2, int y2) { p.drawLine(Dev(x1, y1), Dev(x2, y2)); }
    // A closed arrow head with its tip at (tip, -120), opening toward tip + back.
    void Arrow(QPainter& p, int tip, int back) {
        const QPoint head[3] = {Dev(tip, -120), Dev(tip + back, -110), Dev(tip + back, -130)};
        p.setBrush(Qt::black);
        p.drawPolygon(head, 3);
    }
};

// Reads a typed real as the dialog's number check does: blanks around it, an optional sign and
// nothing else after the number.
bool ParseReal(const QString& text, double& value) {
    std::string s = text.trimmed().toStdString();
    // std::from_chars does not accept a leading '+', so one is removed here to allow the optional
    // sign.
    if (!s.empty() && s.front() == '+')
        s.erase(0, 1);
    const char* end = s.data() + s.size();
    const auto r = std::from_chars(s.data(), end, value);
    // Requiring the parse to end at the end of the text rejects trailing characters, for example
    // "12mm". Empty text is rejected as well.
    return !s.empty() && r.ec == std::errc() && r.ptr == end;
}

} // namespace

int CalibZoomOf(double lengthMm) {
    // The length is rounded half up to tenths of a millimetre. For example, 99.96 mm gives 999.6 +
    // 0.5 = 1000.1, truncated to 1000. Inputs allowed by the dialog are at least 1, so truncating
    // toward zero acts as floor here.
    return static_cast<int>(std::trunc(lengthMm * 10.0 + 0.5));
}

CDlgCalibZoom::CDlgCalibZoom(const CalibZoomValues& values, QWidget* parent)
    : QDialog(parent), m_values(values) {
    setObjectName(QStringLiteral("id361"));
    setWindowTitle(QStringLiteral("Calibrate Zoom of Screen"));

    auto* status =
        new QLabel(values.calibrated
                       ? QStringLiteral("You already calibrated the zoom, but you may re-check it.")
                       : QStringLiteral("   You have not calibrated the zoom. Assume 100 mm."),
                   this);
    status->setObjectName(QStringLiteral("id1104"));

    auto* lengthLabel = new QLabel(QStringLiteral("Measured &Length: "), this);
    // Shows the stored length with up to 15 significant digits, so a typed value comes back
    // unchanged.
    m_pLength = new QLineEdit(QString::number(values.lengthMm, 'g', 15), this);
    m_pLength->setObjectName(QStringLiteral("id1103"));
    lengthLabel->setBuddy(m_pLength);
    auto* row = new QHBoxLayout;
    row->addWidget(lengthLabel);
    row->addWidget(m_pLength);
    row->addWidget(new QLabel(QStringLiteral("mm"), this));
    row->addStretch(1);

    auto* help = new QLabel(
        QStringLiteral("Measure the red bar on the screen with a ruler and type its length. If "
                       "the bar is cut off on the right, measure half of it and type twice that "
                       "length. Type 100 if the pattern need not match real size on the screen."),
        this);
    help->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("id1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("id2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgCalibZoom::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgCalibZoom::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new CalibBar(this));
    layout->addWidget(status);
    layout->addLayout(row);
    layout->addWidget(help);
    layout->addWidget(buttons);
}

void CDlgCalibZoom::accept() {
    double length = 0.0;
    if (!ParseReal(m_pLength->text(), length)) {
        ShowMessage(this, MakeMessage(kNumberPrompt, MsgIcon::Exclamation));
    } else if (!(length >= kMinLength && length <= kMaxLength)) {
        ShowMessage(this,
                    MakeMessage(NumberRangePrompt(kMinLength, kMaxLength), MsgIcon::Exclamation));
    } else {
        // The length is taken over only on valid input; on either error the text stays selected
        // for retyping.
        m_values.lengthMm = length;
        QDialog::accept();
        return;
    }
    m_pLength->setFocus();
    m_pLength->selectAll();
}

} // namespace xelmor
