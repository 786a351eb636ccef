/*
 * Edits two merge slots, each a group box with a file name, Import and Remove, a spot colour, a
 * spot width and height in mm, and a saturation percentage. m_Slots holds the MergeEdit built from
 * each caller slot, and m_Controls holds the matching widgets, both indexed by slot - 1. Import
 * and Remove change a slot's MergeEdit and then call ShowSlot or EnableSlot, which keep the
 * controls in step: a slot that holds a file has its editing controls enabled and Import disabled.
 * accept checks only the enabled sizes. Once all pass, it copies colour, sizes and saturation from
 * both slots' controls into m_Slots.
 */
#include "xelmor/dialogs/dlg_merge.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "structfile/number_format.h"
#include "xelmor/core/prompts.h"
#include "xelmor/ui/input_controls.h"
#include "xelmor/ui/seams.h"

namespace xelmor {

namespace {

// Control ids of the two slots.
struct SlotIds {
    const char* label;
    // Besides the label text, each field is the number used in that control's object name.
    int file, import, remove, color, width, height, saturate;
};
// Entry 0 is slot 1 and entry 1 is slot 2.
constexpr SlotIds kIds[2] = {{"Pattern 1:", 1103, 1184, 1166, 1182, 1185, 1129, 1186},
                             {"Pattern 2:", 1128, 1167, 1168, 1183, 1130, 1131, 1187}};

constexpr int kDecimals = 8;

QString Id(int id) {
    return QStringLiteral("id%1").arg(id);
}

QString Num(double v) {
    return QString::fromStdString(FormatNumber(v, kDecimals));
}

} // namespace

CDlgMerge::CDlgMerge(const MergeSlot& slot1, const MergeSlot& slot2, QWidget* parent)
    : QDialog(parent), m_Slots{MergeEditOf(slot1), MergeEditOf(slot2)} {
    setWindowTitle(QStringLiteral("Merge Data Patterns (*.pdat)"));
    auto* top = new QVBoxLayout(this);
    for (int s = 0; s < 2; ++s) {
        const SlotIds& ids = kIds[s];
        // The loop index s is 0-based, while the handlers below use the 1-based slot number.
        Controls& c = m_Controls[static_cast<std::size_t>(s)];
        const MergeEdit& e = m_Slots[static_cast<std::size_t>(s)];
        auto* box = new QGroupBox(this);
        auto* grid = new QGridLayout(box);

        c.file = new CEdit_Color(box);
        c.file->setObjectName(Id(ids.file));
        auto* fileLabel = new QLabel(QString::fromLatin1(ids.label), box);
        fileLabel->setBuddy(c.file);
        c.import = new QPushButton(QStringLiteral("Import..."), box);
        c.import->setObjectName(Id(ids.import));
        c.import->setAutoDefault(false);
        c.remove = new QPushButton(QStringLiteral("Remove"), box);
        c.remove->setObjectName(Id(ids.remove));
        c.remove->setAutoDefault(false);
        grid->addWidget(fileLabel, 0, 0);
        // The file name spans columns 1 to 5, so Import and Remove sit in columns 6 and 7, past
        // the size fields.
        grid->addWidget(c.file, 0, 1, 1, 5);
        grid->addWidget(c.import, 0, 6);
        grid->addWidget(c.remove, 0, 7);

        c.color = new QComboBox(box);
        c.color->setObjectName(Id(ids.color));
        for (std::string_view name : kMergeColorNames) // already in sorted order
            c.color->addItem(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
        // Stored colours 0, 1 and 2 are kept; any other index, -1 for example, shows
        // kMergeColorRed.
        c.color->setCurrentIndex(e.nColor >= 0 && e.nColor < 3 ? e.nColor : kMergeColorRed);
        auto* colorLabel = new QLabel(QStringLiteral("Spot Color:"), box);
        colorLabel->setBuddy(c.color);
        c.width = new QLineEdit(box);
        c.width->setObjectName(Id(ids.width));
        c.height = new QLineEdit(box);
        c.height->setObjectName(Id(ids.height));
        auto* sizeLabel = new QLabel(QStringLiteral("Spot Size:"), box);
        sizeLabel->setBuddy(c.width);
        auto* xLabel = new QLabel(QStringLiteral("x"), box);
        xLabel->setBuddy(c.height);
        // Saturation is filled only here. File and sizes are filled by ShowSlot, which runs again
        // after each import.
        c.saturate = new QLineEdit(Num(e.saturatePct), box);
        c.saturate->setObjectName(Id(ids.saturate));
        auto* satLabel = new QLabel(QStringLiteral("Saturation above"), box);
        satLabel->setBuddy(c.saturate);
        grid->addWidget(colorLabel, 1, 0);
        grid->addWidget(c.color, 1, 1);
        grid->addWidget(sizeLabel, 1, 2);
        grid->addWidget(c.width, 1, 3);
        grid->addWidget(xLabel, 1, 4);
        grid->addWidget(c.height, 1, 5);
        grid->addWidget(new QLabel(QStringLiteral("mm"), box), 1, 6);
        grid->addWidget(satLabel, 2, 2);
        grid->addWidget(c.saturate, 2, 3);
        grid->addWidget(new QLabel(QStringLiteral("%"), box), 2, 4);
        top->addWidget(box);

        // The lambdas capture the 1-based slot number by value, one pair per box.
        const int slot = s + 1;
        connect(c.import, &QPushButton::clicked, this, [this, slot] { OnImport(slot); });
        connect(c.remove, &QPushButton::clicked, this, [this, slot] { OnRemove(slot); });
        // A slot counts as held on opening only if its MergeEdit has records.
        ShowSlot(slot, e.nRecords > 0);
    }
    // Only slot 1's saturation edit gets this tooltip.
    m_Controls[0].saturate->setToolTip(
        QStringLiteral("If <=0, use Imax and Isat of the active pattern. If>0, use Imax and Isat "
                       "of this pattern."));

    auto* note = new QLabel(QStringLiteral("The patterns that can be imported are *.pdat text "
                                           "files exported by menu <File | Export Textfile>"),
                            this);
    note->setWordWrap(true);
    top->addWidget(note);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(Id(1));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(Id(2));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CDlgMerge::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgMerge::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
}

// Fills file and sizes from the slot's MergeEdit, but not colour or saturation.
void CDlgMerge::ShowSlot(int slot, bool held) {
    const MergeEdit& e = m_Slots[static_cast<std::size_t>(slot - 1)];
    Controls& c = m_Controls[static_cast<std::size_t>(slot - 1)];
    c.file->setText(QString::fromStdString(e.strFile));
    c.width->setText(Num(e.spotWidthMm));
    c.height->setText(Num(e.spotHeightMm));
    EnableSlot(slot, held);
}

void CDlgMerge::EnableSlot(int slot, bool held) {
    Controls& c = m_Controls[static_cast<std::size_t>(slot - 1)];
    // The cast gives the initializer list a single element type, QWidget*.
    for (QWidget* w : {static_cast<QWidget*>(c.remove), static_cast<QWidget*>(c.color),
                       static_cast<QWidget*>(c.width), static_cast<QWidget*>(c.height),
                       static_cast<QWidget*>(c.saturate)})
        w->setEnabled(held);
    c.import->setEnabled(!held);
}

// A cancelled file picker changes nothing. A failed read shows read.message and leaves the slot as
// it was. A successful read moves its data into the slot.
void CDlgMerge::OnImport(int slot) {
    const QString path = Files().Open(this, QStringLiteral("Import Xelmorscope Text File to Merge"),
                                      QStringLiteral("Xelmorscope Textfiles (*.pdat)|*.pdat||"),
                                      QStringLiteral("pdat"), QString());
    if (path.isEmpty())
        return;
    MergeReadResult read = ReadMergeFile(path.toStdString(), slot);
    if (!read.data) {
        ShowMessage(this, read.message);
        return;
    }
    TakeMergeFile(m_Slots[static_cast<std::size_t>(slot - 1)], path.toStdString(),
                  std::move(*read.data));
    // A file was read, even one without records: the slot's controls are the user's now, so
    // Remove and the sizes stay within reach.
    ShowSlot(slot, true);
}

// The size texts stay in their edits. Because they are disabled, accept skips their check.
void CDlgMerge::OnRemove(int slot) {
    MergeEdit& e = m_Slots[static_cast<std::size_t>(slot - 1)];
    RemoveMergeFile(e);
    m_Controls[static_cast<std::size_t>(slot - 1)].file->clear();
    EnableSlot(slot, false);
}

void CDlgMerge::accept() {
    const Message prompt =
        MakeMessage(NumberRangePrompt(kMergeSpotMin, kMergeSpotMax), MsgIcon::None);
    // The sizes are checked in the order of the dialog, as the data exchange checks them; only
    // those the user can reach: an empty slot's sizes are not taken, and a check the user
    // cannot answer would leave Cancel as the only way out.
    for (Controls& c : m_Controls) {
        for (QLineEdit* edit : {c.width, c.height}) {
            if (!edit->isEnabled())
                continue;
            const double v = ParseDouble(edit->text().toStdString());
            // Written as a negated in-range test, so a NaN from ParseDouble fails as well.
            if (!(v >= kMergeSpotMin && v <= kMergeSpotMax)) {
                ShowMessage(this, prompt);
                edit->setFocus();
                edit->selectAll();
                return;
            }
        }
    }
    // This is reached only after every enabled size passed, so a failed check leaves m_Slots
    // unchanged. The copy covers both slots, disabled controls included.
    for (std::size_t s = 0; s < 2; ++s) {
        MergeEdit& e = m_Slots[s];
        const Controls& c = m_Controls[s];
        // The colour list always has a current index here, since the constructor set one.
        e.nColor = c.color->currentIndex();
        e.spotWidthMm = ParseDouble(c.width->text().toStdString());
        e.spotHeightMm = ParseDouble(c.height->text().toStdString());
        e.saturatePct = ParseDouble(c.saturate->text().toStdString());
    }
    QDialog::accept();
}

} // namespace xelmor
