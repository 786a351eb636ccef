/*
 * A table of atoms, one row per atom with its number, element symbol, three fractional coordinates
 * and occupancy, followed by a blank row that stands for a new atom; the row at index AtomCount()
 * is treated as that blank row. SetAtoms fills the cells from AtomSite values, and Atoms and AtomZ
 * read them back by parsing the cells' text, so values pass through Num's formatting.
 * Double-click, the E key and the context menu open CSingleAtom for the selected row; accepting it
 * on the blank row fills that row and appends a new blank one. Delete removes the selected atom
 * row and renumbers the rest.
 */
#include "tessalune/atom_list.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

#include "structfile/elements.h"
#include "structfile/number_format.h"
#include "tessalune/single_atom.h"
#include "xelmor/ui/seams.h"

namespace xelmor::tessalune {

namespace {

// Pixel widths of the six columns in column order; the dialog lines its column headings up with
// these same widths.
constexpr int kColumnWidths[CAtomList::ColumnCount] = {30, 50, 95, 95, 95, 70};

// The text written here is what ReadCell parses back, so a value read from the table is the
// formatted value, not the one first given to SetAtoms.
QString Num(double v) {
    return QString::fromStdString(FormatNumber(v, 8));
}

double ReadCell(const QString& text) {
    return ParseDouble(text.toStdString());
}

} // namespace

// The single blank row made at the end is the entry for adding the first atom.
CAtomList::CAtomList(QWidget* parent) : QTableWidget(0, ColumnCount, parent) {
    setObjectName(QStringLiteral("id1100"));
    // The columns' headings are the labels above the list.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    for (int c = 0; c < ColumnCount; ++c)
        setColumnWidth(c, kColumnWidths[c]);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited in place; every change goes through CSingleAtom.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    // Tab leaves the list instead of moving from cell to cell.
    setTabKeyNavigation(false);
    AppendEmptyRow();
    // With row selection the double-click has already selected the row, which OnEdit reads through
    // SelectedRow.
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int, int) { OnEdit(); });
}

void CAtomList::SetCell(int row, int column, const QString& text) {
    // Items are created on first use, with flags that leave them selectable but not editable.
    QTableWidgetItem* cell = item(row, column);
    if (cell == nullptr) {
        cell = new QTableWidgetItem;
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(row, column, cell);
    }
    cell->setText(text);
}

QString CAtomList::Cell(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    // A cell without an item reads as empty text.
    return cell ? cell->text() : QString();
}

void CAtomList::AppendEmptyRow() {
    const int row = rowCount();
    insertRow(row);
    SetCell(row, ColNumber, QString::number(row + 1));
    for (int c = ColSymbol; c < ColumnCount; ++c)
        SetCell(row, c, QString());
}

void CAtomList::SetAtoms(const std::vector<AtomSite>& atoms) {
    // clearContents deletes the items and setRowCount(0) the rows, so no row of the previous
    // structure survives.
    clearContents();
    setRowCount(0);
    for (const AtomSite& atom : atoms) {
        const int row = rowCount();
        insertRow(row);
        // An atomic number without a symbol shows an empty symbol cell.
        const char* symbol = ElementSymbol(atom.Z);
        SetCell(row, ColNumber, QString::number(row + 1));
        SetCell(row, ColSymbol, QString::fromLatin1(symbol ? symbol : ""));
        SetCell(row, ColX, Num(atom.x));
        SetCell(row, ColY, Num(atom.y));
        SetCell(row, ColZ, Num(atom.z));
        SetCell(row, ColOccupancy, Num(atom.occupancy));
    }
    AppendEmptyRow();
}

// Stops below AtomCount(), so the blank row is left out; Z is found again from the symbol text.
std::vector<AtomSite> CAtomList::Atoms() const {
    std::vector<AtomSite> atoms;
    for (int row = 0; row < AtomCount(); ++row) {
        AtomSite atom;
        atom.Z = FindElement(Cell(row, ColSymbol).toStdString());
        atom.x = ReadCell(Cell(row, ColX));
        atom.y = ReadCell(Cell(row, ColY));
        atom.z = ReadCell(Cell(row, ColZ));
        atom.occupancy = ReadCell(Cell(row, ColOccupancy));
        atoms.push_back(atom);
    }
    return atoms;
}

// The same atomic numbers Atoms would give, without parsing the coordinates; the dialog derives
// the kinds of atoms and the density from them.
std::vector<int> CAtomList::AtomZ() const {
    std::vector<int> out;
    for (int row = 0; row < AtomCount(); ++row)
        out.push_back(FindElement(Cell(row, ColSymbol).toStdString()));
    return out;
}

// The five texts after the number column, in column order.
QStringList CAtomList::AtomTexts(int row) const {
    QStringList out;
    for (int c = ColSymbol; c < ColumnCount; ++c)
        out << Cell(row, c);
    return out;
}

int CAtomList::SelectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    // Single selection leaves at most one selected row; -1 means none.
    return rows.isEmpty() ? -1 : rows.front().row();
}

void CAtomList::SelectRow(int row) {
    // Setting the current cell first makes the keyboard focus and the selection fall on the same
    // row.
    setCurrentCell(row, ColNumber);
    selectRow(row);
}

bool CAtomList::OnCommand(int id) {
    // Returns whether the id was one of the list's commands.
    switch (id) {
    case ID_ATOMLIST_EDIT:
        OnEdit();
        return true;
    case ID_ATOMLIST_DELETE:
        OnDelete();
        return true;
    default:
        return false;
    }
}

void CAtomList::OnEdit() {
    const int row = SelectedRow();
    if (row < 0)
        return;
    scrollToItem(item(row, ColNumber));
    // The blank row adds an atom; any other row edits the atom in it.
    const bool adding = row == AtomCount();
    AtomInput input; // a new atom: the blank entry, at the origin, fully occupied
    if (!adding) {
        input.element = FindElement(Cell(row, ColSymbol).toStdString());
        input.x = ReadCell(Cell(row, ColX));
        input.y = ReadCell(Cell(row, ColY));
        input.z = ReadCell(Cell(row, ColZ));
        input.occupancy = ReadCell(Cell(row, ColOccupancy));
    }
    CSingleAtom dialog(input, window());
    // A cancelled dialog leaves the row as it was.
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    const AtomInput& atom = dialog.Atom();
    // The dialog accepts only an element index above 0, so the symbol looked up here is that of a
    // chosen element.
    SetCell(row, ColSymbol, QString::fromLatin1(ElementSymbol(atom.element)));
    SetCell(row, ColX, Num(atom.x));
    SetCell(row, ColY, Num(atom.y));
    SetCell(row, ColZ, Num(atom.z));
    SetCell(row, ColOccupancy, Num(atom.occupancy));
    // Filling the blank row turns it into an atom, and a new blank row is appended so one stays at
    // the end.
    if (adding)
        AppendEmptyRow();
}

void CAtomList::OnDelete() {
    const int row = SelectedRow();
    // The blank row holds no atom and cannot be deleted.
    if (row < 0 || row == AtomCount())
        return;
    scrollToItem(item(row, ColNumber));
    removeRow(row);
    // Rows after the removed one move up, so their numbers drop by one: deleting row 2 of 4 makes
    // the old row 3 the new row 2.
    Renumber();
}

void CAtomList::Renumber() {
    for (int row = 0; row < rowCount(); ++row)
        SetCell(row, ColNumber, QString::number(row + 1));
}

std::unique_ptr<QMenu> CAtomList::ContextMenu() {
    const int row = SelectedRow();
    // Without a selected row there is no menu, and contextMenuEvent shows nothing.
    if (row < 0)
        return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    QAction* edit = menu->addAction(QStringLiteral("&Edit\t^E/ Dblclk"));
    connect(edit, &QAction::triggered, this, [this] { OnCommand(ID_ATOMLIST_EDIT); });
    QAction* remove = menu->addAction(QStringLiteral("&Delete\tDel"));
    // Delete is greyed on the blank row, matching what OnDelete refuses.
    remove->setEnabled(row != AtomCount());
    connect(remove, &QAction::triggered, this, [this] { OnCommand(ID_ATOMLIST_DELETE); });
    return menu;
}

void CAtomList::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu = ContextMenu();
    if (!menu)
        return;
    QPoint at = event->globalPos();
    // From the keyboard the menu opens at the selected row.
    if (event->reason() == QContextMenuEvent::Keyboard)
        at = viewport()->mapToGlobal(visualItemRect(item(SelectedRow(), ColSymbol)).center());
    // exec blocks until the menu closes; the unique_ptr then destroys it at the end of this
    // function.
    menu->exec(at);
}

void CAtomList::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    // The key is matched whatever the modifiers, so both E and Ctrl+E, which the menu shows as ^E,
    // start the edit.
    case Qt::Key_E:
        OnCommand(ID_ATOMLIST_EDIT);
        return;
    case Qt::Key_Delete:
        OnCommand(ID_ATOMLIST_DELETE);
        return;
    default:
        // All other keys keep the table's own navigation.
        QTableWidget::keyPressEvent(event);
    }
}

} // namespace xelmor::tessalune
