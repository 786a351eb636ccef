/*
 * Shows a crystal structure in a dialog: a name edit, six lattice-parameter edits and a read-only
 * atom table, all filled from the dialog's own copy of the structure the caller passes in. Import
 * replaces that copy with a file read through ReadCrystalFile and refills the view. Save as and OK
 * first pull the lattice edits back into the copy through ExchangeLattice, so the copy is the one
 * state every button works on. A structure with no atoms counts as none: the lattice edits stay
 * disabled, and both Save as and OK refuse with a message.
 */
#include "xelmor/dialogs/dlg_cryst.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "structfile/cif_file.h"
#include "structfile/elements.h"
#include "structfile/number_format.h"
#include "xelmor/dialogs/dialog_pictures.h"
#include "xelmor/dialogs/first_pattern.h"
#include "xelmor/ui/input_controls.h"
#include "xelmor/ui/seams.h"

namespace xelmor {

namespace {

// Ranges that ExchangeLattice passes to ExchangeReal. Lengths and angles are checked apart, so a
// value of 180 passes as a length but is refused as an angle.
constexpr double kMinLength = 0.001, kMaxLength = 5000.0; // Angstrom
constexpr double kMinAngle = 0.001, kMaxAngle = 179.999;  // degrees
// Decimals FormatNumber gets for every lattice value, coordinate and occupancy the dialog shows.
constexpr int kLatticeDecimals = 8;

// Filter strings in the pipe-separated form that Files().Open and Save take. Save offers only
// .struct files, while Import also lists CIF files.
constexpr const char* kStructFilter = "Crystal Files (*.struct)|*.struct|All Files (*.*)|*.*||";
// Import reads CIF files as well, told apart by their extension.
constexpr const char* kImportFilter =
    "Crystal Files (*.struct)|*.struct|CIF Files (*.cif)|*.cif|All Files (*.*)|*.*||";

// Formats a value for display through FormatNumber with kLatticeDecimals and converts the
// std::string result to QString.
QString Number(double v) {
    return QString::fromStdString(FormatNumber(v, kLatticeDecimals));
}

} // namespace

// The structure and folders are copied into members, so the caller's structure is untouched until
// it reads Crystal(). The example file path is built once here and used by both the example row
// and OnFormatHelp.
CDlgCryst::CDlgCryst(const StructureData& crystal, const QString& dirCrystal,
                     const QString& programDir, QWidget* parent)
    : QDialog(parent), m_crystal(crystal), m_strDirCrystal(dirCrystal), m_strProgramDir(programDir),
      m_strExampleFile(ProgramFile(programDir, QStringLiteral("Silicon.struct"))) {
    setObjectName(QStringLiteral("id366"));
    setWindowTitle(QStringLiteral("Crystal Structure"));

    // Name and lattice parameters.
    auto* nameLabel = new QLabel(QStringLiteral("Crystal &Name:"), this);
    m_pName = new CEdit_Color(this);
    m_pName->setObjectName(QStringLiteral("id1126"));
    nameLabel->setBuddy(m_pName);

    // Only the first three entries are read; the labels for the angles are built from kGreek
    // instead.
    static const char* const kLatticeLabels[6] = {"&a (A):", "&b (A):", "&c (A):", "", "", ""};
    static const char16_t kGreek[3] = {u'\u03b1', u'\u03b2', u'\u03b3'};
    auto* lattice = new QGridLayout;
    // Lays the six edits out in two column pairs: i % 3 picks the row and i / 3 the pair. For
    // example, i = 4 (beta) goes to row 1, label in column 2, edit in column 3. The edits start
    // disabled, and FillView enables them once a structure with atoms is present.
    for (int i = 0; i < 6; ++i) {
        m_pLattice[i] = new QLineEdit(this);
        m_pLattice[i]->setObjectName(QStringLiteral("id%1").arg(1118 + i));
        m_pLattice[i]->setEnabled(false);
        const QString text = i < 3 ? QString::fromLatin1(kLatticeLabels[i])
                                   : QString(QChar(kGreek[i - 3])) + QStringLiteral(" (deg):");
        auto* label = new QLabel(text, this);
        label->setBuddy(m_pLattice[i]);
        lattice->addWidget(label, i % 3, (i / 3) * 2);
        lattice->addWidget(m_pLattice[i], i % 3, (i / 3) * 2 + 1);
    }

    auto* cellRow = new QHBoxLayout;
    cellRow->addLayout(lattice, 1);
    cellRow->addWidget(new CUnitCellPicture(this));

    // The atoms.
    m_pAtoms = new QTableWidget(0, 6, this);
    m_pAtoms->setObjectName(QStringLiteral("id1124"));
    m_pAtoms->setHorizontalHeaderLabels({QString(), QStringLiteral("Atom"), QStringLiteral("X"),
                                         QStringLiteral("Y"), QStringLiteral("Z"),
                                         QStringLiteral("Occupancy")});
    m_pAtoms->verticalHeader()->hide();
    m_pAtoms->setShowGrid(true);
    m_pAtoms->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pAtoms->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pAtoms->setEditTriggers(QAbstractItemView::NoEditTriggers);
    static const int kWidths[6] = {38, 47, 83, 83, 83, 83};
    for (int i = 0; i < 6; ++i)
        m_pAtoms->setColumnWidth(i, kWidths[i]);
    // The sum of the six column widths (38 + 47 + 4 × 83 = 417) plus 24, so 441 pixels in all.
    m_pAtoms->setMinimumWidth(38 + 47 + 4 * 83 + 24);
    m_pAtoms->setAccessibleName(QStringLiteral("Atoms"));

    // How a CIF file was read (its data block, symmetry and atom count): shown, not asked.
    m_pNote = new QLabel(this);
    m_pNote->setObjectName(QStringLiteral("readNote"));
    m_pNote->setWordWrap(true);
    m_pNote->setTextFormat(Qt::PlainText);
    m_pNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pNote->setAccessibleName(QStringLiteral("How the file was read"));
    m_pNote->hide();

    // The example file and the buttons.
    const ExampleFileRow exampleRow = MakeExampleFileRow(this, m_strExampleFile, 1103);
    QPushButton* formatHelp = exampleRow.formatHelp;

    // Import is the default button, so Enter in the name or lattice edits starts an import.
    auto* import = new QPushButton(QStringLiteral("&Import..."), this);
    import->setObjectName(QStringLiteral("id1105"));
    import->setDefault(true);
    auto* saveAs = new QPushButton(QStringLiteral("&Save as..."), this);
    saveAs->setObjectName(QStringLiteral("id1108"));
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pOk->setObjectName(QStringLiteral("id1"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("id2"));
    // With autoDefault off, a focused button does not take over as default, and Enter keeps
    // pressing Import.
    for (QPushButton* b : {saveAs, m_pOk, cancel, formatHelp})
        b->setAutoDefault(false);
    connect(import, &QPushButton::clicked, this, &CDlgCryst::OnImport);
    connect(saveAs, &QPushButton::clicked, this, &CDlgCryst::OnSaveAs);
    connect(formatHelp, &QPushButton::clicked, this, &CDlgCryst::OnFormatHelp);
    // OK goes through the overridden accept, so an empty structure or a bad lattice value keeps
    // the dialog open.
    connect(m_pOk, &QPushButton::clicked, this, &CDlgCryst::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgCryst::reject);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {import, saveAs, m_pOk, cancel})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_pName, 1);

    auto* left = new QVBoxLayout;
    left->addLayout(nameRow);
    left->addLayout(cellRow);
    left->addWidget(m_pAtoms, 1);
    left->addWidget(m_pNote);
    left->addLayout(exampleRow.layout);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addSpacing(8);
    top->addLayout(buttons);

    // Fills the view from the caller's structure. With no atoms, the edits stay disabled and the
    // table stays empty.
    FillView();
}

// Rebuilds the view from m_crystal. The table is cleared first, so an import with fewer atoms
// leaves no stale rows. With no atoms it returns before touching the name and lattice texts, which
// keep whatever they held.
void CDlgCryst::FillView() {
    const bool any = !m_crystal.atoms.empty();
    for (QLineEdit* e : m_pLattice)
        e->setEnabled(any);
    m_pAtoms->setRowCount(0);
    if (!any)
        return;
    m_pName->setText(QString::fromStdString(m_crystal.name));
    const double cell[6] = {m_crystal.a,     m_crystal.b,    m_crystal.c,
                            m_crystal.alpha, m_crystal.beta, m_crystal.gamma};
    for (int i = 0; i < 6; ++i)
        m_pLattice[i]->setText(Number(cell[i]));
    // One row per atom. Each setItem hands a newly created item to the table, which owns it from
    // then on.
    m_pAtoms->setRowCount(static_cast<int>(m_crystal.atoms.size()));
    for (int row = 0; row < m_pAtoms->rowCount(); ++row) {
        const AtomSite& atom = m_crystal.atoms[static_cast<std::size_t>(row)];
        // The first column is the 1-based position, so the third atom shows 3. ElementSymbol maps
        // the atomic number Z to its symbol.
        const QString texts[6] = {
            QString::number(row + 1), QString::fromLatin1(ElementSymbol(atom.Z)),
            Number(atom.x),           Number(atom.y),
            Number(atom.z),           Number(atom.occupancy)};
        for (int col = 0; col < 6; ++col)
            m_pAtoms->setItem(row, col, new QTableWidgetItem(texts[col]));
    }
}

// Reads the six edits into a local array and writes the structure only after all of them pass. If
// beta fails, for example, m_crystal keeps its old a, b and c as well. The first three edits use
// the length range and the rest use the angle range. ExchangeReal returns nothing on a failure,
// and the loop stops at the first one.
bool CDlgCryst::ExchangeLattice() {
    double cell[6];
    for (int i = 0; i < 6; ++i) {
        const std::optional<double> v = i < 3 ? ExchangeReal(m_pLattice[i], kMinLength, kMaxLength)
                                              : ExchangeReal(m_pLattice[i], kMinAngle, kMaxAngle);
        if (!v)
            return false;
        cell[i] = *v;
    }
    m_crystal.a = cell[0], m_crystal.b = cell[1], m_crystal.c = cell[2];
    m_crystal.alpha = cell[3], m_crystal.beta = cell[4], m_crystal.gamma = cell[5];
    return true;
}

// Asks for a file and reads it with the Xelmor dialect. On failure the reader's message is shown
// and the current structure stays. On success the structure is replaced, the note is shown only if
// non-empty, the view is refilled, the import is flagged and focus moves to OK.
void CDlgCryst::OnImport() {
    const QString path = Files().Open(this, QStringLiteral("Open A Crystal Structure File"),
                                      QString::fromLatin1(kImportFilter), QStringLiteral("struct"),
                                      StartFolder(m_strDirCrystal, m_strProgramDir));
    if (path.isEmpty())
        return;
    // Stored before reading, so DirCrystal() also reports the folder of a file that could not be
    // read.
    m_strDirCrystal = FolderOf(path);
    StructReadResult read = ReadCrystalFile(path.toStdString(), StructDialect::Xelmor);
    if (!read.data) {
        ShowMessage(this, read.message);
        return;
    }
    m_crystal = std::move(*read.data);
    m_pNote->setText(QString::fromStdString(read.note));
    m_pNote->setVisible(!read.note.empty());
    FillView();
    m_bImported = true;
    m_pOk->setFocus();
}

// Refuses when there are no atoms, then takes the lattice edits into the structure so typed
// changes are what gets saved. A bad lattice value stops before the file dialog opens. A cancelled
// file dialog gives an empty path and nothing is written.
void CDlgCryst::OnSaveAs() {
    if (m_crystal.atoms.empty()) {
        ShowMessage(this, MakeMessage("No crystal structure available.", MsgIcon::None));
        return;
    }
    if (!ExchangeLattice())
        return;
    const QString path = Files().Save(this, QStringLiteral("Save as A Crystal Structure File"),
                                      QString::fromLatin1(kStructFilter), QStringLiteral("struct"),
                                      StartFolder(m_strDirCrystal, m_strProgramDir), QString());
    if (path.isEmpty())
        return;
    // SaveStructureXelmor returns a message only when writing fails.
    if (const std::optional<Message> failure = SaveStructureXelmor(path.toStdString(), m_crystal))
        ShowMessage(this, *failure);
}

// Opens the same example file path the example row was built with.
void CDlgCryst::OnFormatHelp() {
    ShowExampleFile(this, m_strExampleFile);
}

// Applies the same empty check as Save as. It then closes through QDialog::accept only when all
// six lattice values are in range; otherwise the dialog stays open.
void CDlgCryst::accept() {
    if (m_crystal.atoms.empty()) {
        ShowMessage(this,
                    MakeMessage("No Crystal Structure has been imported yet.", MsgIcon::None));
        return;
    }
    if (ExchangeLattice())
        QDialog::accept();
}

} // namespace xelmor
