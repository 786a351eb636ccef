/*
 * Explains the crystal's XYZ rotation and offers one radio button for each of the
 * kRotationSequenceCount rotation sequences. m_nOpening keeps the sequence the dialog opened with.
 * m_nSequence follows each change of the selection, and OK is enabled only while the two differ.
 * Set as Default writes the current selection to the settings store on its own, whether or not OK
 * is pressed later.
 */
#include "xelmor/dialogs/dlg_help_cryst_rot.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "xelmor/core/lattice.h"
#include "xelmor/dialogs/dialog_pictures.h"
#include "xelmor/files/settings_values.h"

namespace xelmor {

namespace {

// The radio buttons of the sequences 0 .. 5, in this order.
const int kSequenceIds[kRotationSequenceCount] = {1099, 1093, 1094, 1095, 1097, 1098};

} // namespace

// A sequence outside 0 .. kRotationSequenceCount - 1 checks no button, but m_nOpening still keeps
// it.
CDlgHelpCrystRot::CDlgHelpCrystRot(int sequence, SettingsStore* settings, QWidget* parent)
    : QDialog(parent), m_nSequence(sequence), m_nOpening(sequence), m_pSettings(settings) {
    setObjectName(QStringLiteral("id354"));
    setWindowTitle(QStringLiteral("Help for Crystal Rotation around XYZ axes"));

    auto* intro = new QLabel(
        QStringLiteral(
            "Crystal XYZ Rotation is based on a 3-Circle Goniometer with orthgonal axes X, Y, Z "
            "bound to the crystal.\n\n"
            "Before rotation, X, Y and Z coincide with the laboratory axes x', y', z': X is "
            "horizontal, Y is vertical and Z points opposite to the incident beam. The surface "
            "plane (HKL) of the crystal is then perpendicular to the beam.\n\n"
            "The sequence sets the order of the three rotations. For \"YXZ\" the crystal is "
            "rotated first about Y, then about the new direction of X, and at last about the "
            "latest direction of Z, by the three angles set in the control panel."),
        this);
    intro->setWordWrap(true);
    intro->setMinimumWidth(300);

    auto* group = new QButtonGroup(this);
    auto* box = new QGroupBox(QStringLiteral("Rotation Sequence"), this);
    auto* boxLayout = new QVBoxLayout(box);
    for (int i = 0; i < kRotationSequenceCount; ++i) {
        auto* radio = new QRadioButton(
            QString::fromLatin1(RotationSequenceName(i).data(), RotationSequenceName(i).size()),
            box);
        radio->setObjectName(QStringLiteral("id%1").arg(kSequenceIds[i]));
        // The button is checked before the connect below, so the opening selection never reaches
        // OnSelect and OK starts disabled.
        radio->setChecked(i == sequence);
        // The button's id is the sequence index, and idToggled hands that index to OnSelect.
        group->addButton(radio, i);
        boxLayout->addWidget(radio);
    }
    // The state change, not the click: the keyboard and a screen reader choose too.
    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // In the exclusive group the old button toggles off and the new one toggles on; only the
        // latter counts.
        if (checked)
            OnSelect(id);
    });

    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pOk->setObjectName(QStringLiteral("id1"));
    m_pOk->setEnabled(false);
    m_pOk->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("id2"));
    // With autoDefault off, Enter never goes to Cancel or Set as Default, even when one of them
    // has focus.
    cancel->setAutoDefault(false);
    auto* setDefault = new QPushButton(QStringLiteral("Set as Default"), this);
    setDefault->setObjectName(QStringLiteral("id1100"));
    setDefault->setAutoDefault(false);
    connect(m_pOk, &QPushButton::clicked, this, &CDlgHelpCrystRot::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgHelpCrystRot::reject);
    connect(setDefault, &QPushButton::clicked, this, &CDlgHelpCrystRot::OnSetAsDefault);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_pOk);
    buttons->addWidget(cancel);
    buttons->addSpacing(12);
    buttons->addWidget(box);
    buttons->addWidget(setDefault);
    buttons->addStretch(1);

    auto* left = new QVBoxLayout;
    left->addWidget(new CGoniometerAxesPicture(this), 0, Qt::AlignHCenter);
    left->addWidget(intro);
    left->addStretch(1);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addSpacing(8);
    top->addLayout(buttons);
}

void CDlgHelpCrystRot::OnSelect(int sequence) {
    m_nSequence = sequence;
    // Choosing the opening sequence again disables OK again.
    m_pOk->setEnabled(m_nSequence != m_nOpening);
}

// Writes the current selection even if the dialog is cancelled afterwards. Without a store nothing
// happens.
void CDlgHelpCrystRot::OnSetAsDefault() {
    if (m_pSettings)
        WriteRotCrystSeqDefault(*m_pSettings, m_nSequence);
}

} // namespace xelmor
