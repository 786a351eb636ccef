#include "xelmor/dialogs/dlg_sel_spot.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "xelmor/core/spot_details.h"
#include "xelmor/ui/input_controls.h"

namespace xelmor {

namespace {

enum EditIndex { kBase, kBragg, kPosition, kWavelength, kAbsolute, kRelative };

// The edits with their ids, their labels and the unit that follows them.
struct EditRow {
    int id;
    const char* label;
    const char* unit;
};

constexpr EditRow kEditRows[6] = {
    {1169, "Base Reflection:", ""},    {1079, "Bragg Angle:", "\u00b0"},
    {1080, "Spot Position:", "mm"},    {1081, "Base Wavelength / Energy:", ""},
    {1082, "Absolute Intensity:", ""}, {1083, "Relative I:", ""},
};

// The widest texts the edits and the list's columns are to show whole, in the formats the spot
// texts are written in ('8' stands for the widest digit).
constexpr const char* kWidestEditTexts[6] = {
    "-888 -888 -888",
    "88.8888",
    "x = -8888.8888,  y = -8888.8888",
    "88.888888 A  /  888.888888 KeV",
    "8888888.888",
    "88888.888",
};
constexpr const char* kWidestCellTexts[5] = {"-888 -888 -888", "88.88%", "88.8888", "88.8888",
                                             "8888.888"};

// The width an edit needs to show `text` whole, frame and margins included, at its own font.
int EditWidthFor(const QLineEdit& edit, const QString& text) {
    QStyleOptionFrame opt;
    opt.initFrom(&edit);
    opt.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &edit);
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QMargins margins = edit.textMargins() + edit.contentsMargins();
    // The edit keeps a small margin on each side of its text, and room for the cursor.
    const int inner = edit.fontMetrics().horizontalAdvance(text) + margins.left() +
                      margins.right() + 2 * 2 +
                      edit.style()->pixelMetric(QStyle::PM_TextCursorWidth, &opt, &edit);
    return edit.style()
        ->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(inner, edit.fontMetrics().height()),
                           &edit)
        .width();
}

} // namespace

CDlgSelSpot::CDlgSelSpot(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Detailed Information of the Selected Spot"));
    setModal(false);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 6; ++i) {
        const EditRow& row = kEditRows[i];
        auto* label = new QLabel(QString::fromUtf8(row.label), this);
        m_pEdit[i] = new CEdit_Color(this);
        m_pEdit[i]->setObjectName(QStringLiteral("id%1").arg(row.id));
        m_pEdit[i]->setReadOnly(true);
        label->setBuddy(m_pEdit[i]);
        grid->addWidget(label, i, 0);
        grid->addWidget(m_pEdit[i], i, 1);
        if (*row.unit)
            grid->addWidget(new QLabel(QString::fromUtf8(row.unit), this), i, 2);
    }
    m_pList = new QTreeWidget(this);
    m_pList->setObjectName(QStringLiteral("id1168"));
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setStyleSheet(QStringLiteral("QTreeView::item { border: 1px solid #d0d0d0; }"));
    QStringList headers;
    for (const SpotListColumn& c : kSpotHarmonicColumns)
        headers << QString::fromLatin1(c.title);
    m_pList->setColumnCount(static_cast<int>(kSpotHarmonicColumns.size()));
    m_pList->setHeaderLabels(headers);
    // Each column is as wide as its dialog-unit width (a quarter of the average character
    // width), its header and its widest value need at the user's font; the list is as wide as
    // its columns together, so none of them hides behind a scroll bar.
    m_pList->ensurePolished();
    const int charWidth = fontMetrics().averageCharWidth();
    {
        QStringList widest;
        for (const char* text : kWidestCellTexts)
            widest << QString::fromLatin1(text);
        auto* sample = new QTreeWidgetItem(m_pList, widest);
        const QAbstractItemView* view = m_pList; // the view's own measure of a column's values
        int total = 0;
        for (int i = 0; i < static_cast<int>(kSpotHarmonicColumns.size()); ++i) {
            const int width =
                std::max({kSpotHarmonicColumns[static_cast<std::size_t>(i)].width * charWidth / 4,
                          m_pList->header()->sectionSizeHint(i), view->sizeHintForColumn(i)});
            m_pList->setColumnWidth(i, width);
            total += width;
        }
        delete sample;
        m_pList->setMinimumWidth(total + 2 * m_pList->frameWidth() +
                                 m_pList->verticalScrollBar()->sizeHint().width());
    }
    // The edits share one column, as wide as the widest text any of them shows.
    int editWidth = 0;
    for (int i = 0; i < 6; ++i)
        editWidth = std::max(editWidth,
                             EditWidthFor(*m_pEdit[i], QString::fromLatin1(kWidestEditTexts[i])));
    for (CEdit_Color* edit : m_pEdit)
        edit->setMinimumWidth(editWidth);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_pList);
}

QLineEdit* CDlgSelSpot::BaseReflection() const {
    return m_pEdit[kBase];
}
QLineEdit* CDlgSelSpot::BraggAngle() const {
    return m_pEdit[kBragg];
}
QLineEdit* CDlgSelSpot::Position() const {
    return m_pEdit[kPosition];
}
QLineEdit* CDlgSelSpot::WavelengthEnergy() const {
    return m_pEdit[kWavelength];
}
QLineEdit* CDlgSelSpot::AbsoluteIntensity() const {
    return m_pEdit[kAbsolute];
}
QLineEdit* CDlgSelSpot::RelativeIntensity() const {
    return m_pEdit[kRelative];
}

void CDlgSelSpot::ShowSpot(const CDot* spot, double reference) {
    const SpotDetails d = MakeSpotDetails(spot, reference);
    m_pList->clear();
    const std::string* texts[6] = {&d.baseReflection,   &d.braggAngle,        &d.position,
                                   &d.wavelengthEnergy, &d.absoluteIntensity, &d.relativeIntensity};
    for (int i = 0; i < 6; ++i)
        m_pEdit[i]->setText(QString::fromStdString(*texts[i]));
    for (const SpotHarmonicRow& row : d.harmonics) {
        auto* item = new QTreeWidgetItem(m_pList);
        for (int c = 0; c < static_cast<int>(row.size()); ++c)
            item->setText(c, QString::fromStdString(row[c]));
    }
}

void CDlgSelSpot::Clear() {
    ShowSpot(nullptr, 0.0);
}

} // namespace xelmor
