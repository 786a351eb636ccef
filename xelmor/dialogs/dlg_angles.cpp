/*
 * Dialog that computes the angle between two lattice planes and the cross product of their
 * indices. The six index edits have step buttons. Calculate reads the typed texts and passes them
 * to CalculateAngle together with the basis held in m_values. It writes the index texts it returns
 * back into the edits, then either shows the message with focus on the row at fault, or fills the
 * angle and H, K, L result boxes.
 */
#include "xelmor/dialogs/dlg_angles.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "structfile/number_format.h"
#include "xelmor/core/calculators.h"
#include "xelmor/dialogs/calculator_pictures.h"
#include "xelmor/ui/dialog_buttons.h"
#include "xelmor/ui/input_controls.h"
#include "xelmor/ui/seams.h"

namespace xelmor {

namespace {

// This bound is passed to EditWithUnitSteps as the lower and upper limit of each index edit.
constexpr double kIndexBound = 1e9; // the step buttons keep the indices within +-1e9
constexpr int kIndexDecimals = 8;

// Entry i of kIndexIds and kIndexNames belongs to index edit i: 0 to 2 form the first plane, 3 to
// 5 the second.
const int kIndexIds[6] = {1117, 1104, 1105, 1118, 1106, 1107};
const char* const kIndexNames[6] = {"H&1:", "K1:", "L1:", "H&2:", "K2:", "L2:"};
const int kHklIds[3] = {1121, 1112, 1113};
const char* const kHklNames[3] = {"H:", "K:", "L:"};

QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

CAngles::CAngles(const AngleValues& values, QWidget* parent) : QDialog(parent), m_values(values) {
    setObjectName(QStringLiteral("id401"));
    setWindowTitle(QStringLiteral("Angle between two lattice planes"));

    // The label tells which lattice the angles are for from the start.
    m_pStructure = new QLabel(
        QString::fromLatin1(AngleCalculatorLabel(values.noCrystal).data(),
                            static_cast<qsizetype>(AngleCalculatorLabel(values.noCrystal).size())),
        this);
    m_pStructure->setObjectName(QStringLiteral("structureLabel"));
    QFont bold = m_pStructure->font();
    bold.setBold(true);
    m_pStructure->setFont(bold);

    auto* planes = new QGridLayout;
    for (int i = 0; i < 6; ++i) {
        m_pIndex[i] = new QLineEdit(Text(FormatNumber(values.indices[i], kIndexDecimals)), this);
        m_pIndex[i]->setObjectName(QStringLiteral("id%1").arg(kIndexIds[i]));
        m_pIndex[i]->setMinimumWidth(70);
        auto* label = new QLabel(QString::fromLatin1(kIndexNames[i]), this);
        label->setBuddy(m_pIndex[i]);
        // Each row holds three label and edit pairs. For example, i = 4 gives row 1 with its label
        // in column 2 and its edit in column 3.
        const int row = i / 3, col = (i % 3) * 2;
        planes->addWidget(label, row, col, Qt::AlignRight);
        planes->addLayout(EditWithUnitSteps(this, m_pIndex[i], QStringLiteral("-"),
                                            QStringLiteral("+"), -kIndexBound, kIndexBound, false),
                          row, col + 1);
    }
    auto* planeBox = new QGroupBox(QStringLiteral("Planes (H1 K1 L1) and (H2 K2 L2)"), this);
    planeBox->setLayout(planes);

    auto* calculate = new QPushButton(QStringLiteral("&Calculate"), this);
    calculate->setObjectName(QStringLiteral("id1195"));
    // As the default button, Calculate is triggered by Enter in any edit.
    calculate->setDefault(true);
    connect(calculate, &QPushButton::clicked, this, &CAngles::OnCalculate);

    // The results.
    m_pAngle = new CEdit_Color(this);
    m_pAngle->setObjectName(QStringLiteral("id1194"));
    m_pAngle->setMinimumWidth(130);
    auto* angleLabel = new QLabel(QStringLiteral("Angle:"), this);
    angleLabel->setBuddy(m_pAngle);
    auto* angleRow = new QHBoxLayout;
    angleRow->addWidget(angleLabel);
    angleRow->addWidget(m_pAngle);
    angleRow->addWidget(new QLabel(QStringLiteral("degree"), this));
    angleRow->addStretch(1);

    auto* crossRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        m_pHkl[i] = new CEdit_Color(this);
        m_pHkl[i]->setObjectName(QStringLiteral("id%1").arg(kHklIds[i]));
        m_pHkl[i]->setMinimumWidth(110);
        auto* label = new QLabel(QString::fromLatin1(kHklNames[i]), this);
        label->setBuddy(m_pHkl[i]);
        crossRow->addWidget(label);
        crossRow->addWidget(m_pHkl[i]);
    }
    auto* resultBox = new QGroupBox(QStringLiteral("Results"), this);
    auto* results = new QVBoxLayout(resultBox);
    results->addLayout(angleRow);
    results->addWidget(
        new QLabel(QStringLiteral("H1K1L1  x  H2K2L2  (could be Z x Y = -X)"), this));
    results->addLayout(crossRow);

    auto* head = new QHBoxLayout;
    auto* headText = new QVBoxLayout;
    headText->addWidget(m_pStructure);
    headText->addStretch(1);
    head->addLayout(headText, 1);
    head->addWidget(new CAnglePicture(this));

    // Top to bottom: the label beside the plane picture, the plane indices, the Calculate button
    // pushed to the right, and the results.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(calculate);
    layout->addWidget(planeBox);
    layout->addLayout(buttons);
    layout->addWidget(resultBox);
}

void CAngles::OnCalculate() {
    // Old results are cleared first, so a failed calculation leaves the result boxes empty.
    m_pAngle->clear();
    for (QLineEdit* e : m_pHkl)
        e->clear();
    std::array<std::string, 6> typed;
    for (int i = 0; i < 6; ++i)
        typed[i] = m_pIndex[i]->text().toStdString();

    const AngleCalculation r = CalculateAngle(m_values.basis, typed);
    // The edits are rewritten before the zero-row check, so they show the values as read even when
    // the calculation stops.
    for (int i = 0; i < 6; ++i)
        m_pIndex[i]->setText(Text(r.indexTexts[i]));
    if (r.zeroRow != AngleRow::None) {
        ShowMessage(this, r.message);
        // Focus goes to the first edit of the row at fault: H1 at index 0 or H2 at index 3.
        m_pIndex[r.zeroRow == AngleRow::First ? 0 : 3]->setFocus();
        return;
    }
    const std::string_view label = AngleCalculatorLabel(m_values.noCrystal);
    m_pStructure->setText(QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size())));
    // Filled only when neither row is at fault; the angle and the three cross-product indices come
    // from the calculation's texts.
    m_pAngle->setText(Text(r.angleText));
    for (int i = 0; i < 3; ++i)
        m_pHkl[i]->setText(Text(r.hklTexts[i]));
}

} // namespace xelmor
