/*
 * Edits the diffraction geometry in a dialog: transmission or back reflection, the distance D, the
 * surface-plane and horizontal indices and three index ranges, starting from a copy of the
 * caller's values. Toggling the kind updates that copy and the picture at once. Every other edit
 * is read only in accept, which builds a candidate, runs CheckGeometry against the reciprocal
 * basis and stores the candidate only when it is accepted. A refusal focuses the field the check
 * names. A proposed correction rewrites the hkl edits on Yes and keeps the dialog open for another
 * OK.
 */
#include "xelmor/dialogs/dlg_diff_set.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "structfile/number_format.h"
#include "xelmor/dialogs/dialog_pictures.h"
#include "xelmor/dialogs/first_pattern.h"
#include "xelmor/ui/dialog_buttons.h"
#include "xelmor/ui/input_controls.h"
#include "xelmor/ui/seams.h"

namespace xelmor {

namespace {

// Bounds passed to EditWithUnitSteps for the six index edits; the - and + buttons step by one
// within them.
constexpr double kIndexBound = 999; // the step buttons keep the indices within +-999
constexpr int kMaxIndexLimit = 999; // index ranges 0 .. 999
// Decimals FormatNumber gets when an index is shown, both at start and after a correction.
constexpr int kIndexDecimals = 10;

// Parallel arrays: entry i belongs to m_pIndex[i], in the order H, K, L, h, k, l that EditOf and
// accept also use.
const int kIndexIds[6] = {1117, 1104, 1105, 1115, 1116, 1124};
const char* const kIndexNames[6] = {"H", "K", "L", "h", "k", "l"};
// Ids and labels for m_pMax[0..2], in the order Hmax, Kmax, Lmax.
const int kMaxIds[3] = {1106, 1107, 1108};
const char* const kMaxNames[3] = {"H&max:", "K&max:", "L&max:"};
// Both buttons of a pair step the same edit; the up-down buttons of the ranges step integers.
const char16_t kUp = u'\u25b4', kDown = u'\u25be';

// Formats an index for display through FormatNumber with kIndexDecimals.
QString Index(double v) {
    return QString::fromStdString(FormatNumber(v, kIndexDecimals));
}

} // namespace

// Keeps copies of the values and the basis. Only accept writes the edited values back to m_values,
// except the kind, which the toggle handler stores at once.
CDlgDiffSet::CDlgDiffSet(const GeometryValues& values, const ReciprocalBasis& basis,
                         QWidget* parent)
    : QDialog(parent), m_values(values), m_basis(basis) {
    setObjectName(QStringLiteral("id316"));
    setWindowTitle(QStringLiteral("Diffraction Geometry"));

    // Geometry kind and its picture.
    m_pTrans = new QRadioButton(QStringLiteral("&Forward (Transmission)"), this);
    m_pTrans->setObjectName(QStringLiteral("id1110"));
    m_pBack = new QRadioButton(QStringLiteral("&Back Reflection"), this);
    m_pBack->setObjectName(QStringLiteral("id1111"));
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(m_pTrans, 0);
    kinds->addButton(m_pBack, 1);
    (m_values.transOrBack == 1 ? m_pBack : m_pTrans)->setChecked(true);
    m_pPicture = new CGeometryPicture(this);
    m_pPicture->setObjectName(QStringLiteral("id1112"));
    m_pPicture->SetBackReflection(m_values.transOrBack == 1);
    // The state change, not the click: the keyboard and a screen reader change the kind too.
    connect(kinds, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // A toggle fires for the button that turns off as well as the one that turns on. Only the
        // checked one's id is stored: 0 for transmission, 1 for back reflection.
        if (!checked)
            return;
        m_values.transOrBack = id;
        m_pPicture->SetBackReflection(id == 1);
    });

    // D is shown with up to 15 significant digits.
    m_pD = new QLineEdit(QString::number(m_values.D, 'g', 15), this);
    m_pD->setObjectName(QStringLiteral("id1070"));
    auto* dLabel = new QLabel(QStringLiteral("&D (mm):"), this);
    dLabel->setBuddy(m_pD);
    auto* dRow = new QHBoxLayout;
    dRow->addWidget(dLabel);
    dRow->addWidget(m_pD);
    dRow->addStretch(1);

    auto* kindBox = new QGroupBox(QStringLiteral("Geometry"), this);
    auto* kindLayout = new QVBoxLayout(kindBox);
    kindLayout->addWidget(m_pTrans);
    kindLayout->addWidget(m_pBack);
    kindLayout->addLayout(dRow);

    // Surface plane and horizontal orientation.
    const double indices[6] = {m_values.H, m_values.K, m_values.L,
                               m_values.h, m_values.k, m_values.l};
    auto* planes = new QGridLayout;
    planes->addWidget(new QLabel(QStringLiteral("Surface Plane (HKL) facing the beam:"), this), 0,
                      0, 1, 6);
    planes->addWidget(new QLabel(QStringLiteral("Horizontal Orientation (hkl) facing you:"), this),
                      2, 0, 1, 6);
    // Row 1 holds H, K and L; row 3 holds h, k and l. (i % 3) * 2 gives the label column, and the
    // edit with its - and + buttons goes one column to the right. For example, i = 4 (k) lands in
    // row 3, columns 2 and 3.
    for (int i = 0; i < 6; ++i) {
        m_pIndex[i] = new QLineEdit(Index(indices[i]), this);
        m_pIndex[i]->setObjectName(QStringLiteral("id%1").arg(kIndexIds[i]));
        m_pIndex[i]->setMinimumWidth(70);
        auto* label = new QLabel(QString::fromLatin1(kIndexNames[i]) + QStringLiteral(":"), this);
        label->setBuddy(m_pIndex[i]);
        const int row = i < 3 ? 1 : 3, col = (i % 3) * 2;
        planes->addWidget(label, row, col, Qt::AlignRight);
        planes->addLayout(EditWithUnitSteps(this, m_pIndex[i], QStringLiteral("-"),
                                            QStringLiteral("+"), -kIndexBound, kIndexBound, false),
                          row, col + 1);
    }
    // The range edits sit in row 5 and start from the stored integer maxima, with down and up
    // buttons bounded to 0 .. 999.
    const int maxima[3] = {m_values.Hmax, m_values.Kmax, m_values.Lmax};
    planes->addWidget(new QLabel(QStringLiteral("Index ranges:"), this), 4, 0, 1, 6);
    for (int i = 0; i < 3; ++i) {
        m_pMax[i] = new QLineEdit(QString::number(maxima[i]), this);
        m_pMax[i]->setObjectName(QStringLiteral("id%1").arg(kMaxIds[i]));
        auto* label = new QLabel(QString::fromLatin1(kMaxNames[i]), this);
        label->setBuddy(m_pMax[i]);
        planes->addWidget(label, 5, i * 2, Qt::AlignRight);
        planes->addLayout(EditWithUnitSteps(this, m_pMax[i], QString(QChar(kDown)),
                                            QString(QChar(kUp)), 0, kMaxIndexLimit, true),
                          5, i * 2 + 1);
    }
    auto* planeBox = new QGroupBox(QStringLiteral("Crystal"), this);
    planeBox->setLayout(planes);

    const auto [ok, cancel] = MakeOkCancel(this);
    QPushButton* help = DialogButton(this, 1254, QStringLiteral("?"));
    help->setToolTip(QStringLiteral("Help for Setting CCD or Film"));
    // The help button runs RunFilmHelp with this dialog as parent and does not touch the values.
    connect(help, &QPushButton::clicked, this, [this] { RunFilmHelp(this); });
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addStretch(1);

    auto* left = new QVBoxLayout;
    auto* upper = new QHBoxLayout;
    upper->addWidget(kindBox);
    upper->addWidget(m_pPicture);
    left->addLayout(upper);
    left->addWidget(planeBox);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addSpacing(8);
    top->addLayout(buttons);
}

// Maps the field that a refused check names to its edit. Any field not listed here, including
// None, gives nullptr, and accept then moves focus nowhere.
QLineEdit* CDlgDiffSet::EditOf(GeometryField field) const {
    switch (field) {
    case GeometryField::D:
        return m_pD;
    case GeometryField::H:
        return m_pIndex[0];
    case GeometryField::K:
        return m_pIndex[1];
    case GeometryField::L:
        return m_pIndex[2];
    case GeometryField::h:
        return m_pIndex[3];
    case GeometryField::k:
        return m_pIndex[4];
    case GeometryField::l:
        return m_pIndex[5];
    case GeometryField::Hmax:
        return m_pMax[0];
    case GeometryField::None:
        break;
    }
    return nullptr;
}

void CDlgDiffSet::accept() {
    // The framework's exchange: the geometry kind, D as a number, the ranges as integers.
    GeometryValues v = m_values;
    v.transOrBack = m_pBack->isChecked() ? 1 : 0;
    // ExchangeReal and ExchangeInt return nothing on a bad entry, which ends accept with the
    // dialog still open. The ranges must be integers from 0 to 999.
    const std::optional<double> d = ExchangeReal(m_pD);
    if (!d)
        return;
    v.D = *d;
    int* maxima[3] = {&v.Hmax, &v.Kmax, &v.Lmax};
    for (int i = 0; i < 3; ++i) {
        const std::optional<int> m = ExchangeInt(m_pMax[i], 0, kMaxIndexLimit);
        if (!m)
            return;
        *maxima[i] = *m;
    }
    double* indices[6] = {&v.H, &v.K, &v.L, &v.h, &v.k, &v.l};
    // The six indices are parsed with no range check of their own; only CheckGeometry judges them.
    for (int i = 0; i < 6; ++i)
        *indices[i] = ParseDouble(m_pIndex[i]->text().toStdString());

    // CheckGeometry decides among three outcomes: accept and close, refuse with a focus field, or
    // propose corrected h, k, l.
    const GeometryCheck check = CheckGeometry(m_basis, v);
    switch (check.kind) {
    case GeometryCheck::Accepted:
        m_values = v;
        QDialog::accept();
        return;
    case GeometryCheck::Refused:
        ShowMessage(this, check.message);
        if (QLineEdit* edit = EditOf(check.focus)) {
            edit->setFocus();
            edit->selectAll();
        }
        return;
    // The message is a question here. A Yes replaces h, k and l with the corrected values from the
    // check. In either case the dialog stays open, so the user must press OK again, which checks
    // the new values.
    case GeometryCheck::Correction:
        if (ShowMessage(this, check.message) == MsgAnswer::Yes) {
            m_pIndex[3]->setText(Index(check.hc));
            m_pIndex[4]->setText(Index(check.kc));
            m_pIndex[5]->setText(Index(check.lc));
        }
        return;
    }
}

} // namespace xelmor
