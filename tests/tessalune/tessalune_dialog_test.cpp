// The main dialog of the editor: a new editor, the checks before Density and Save As, the
// density, the Debye temperatures per kind in ascending Z, Open and Save As in the editor's
// dialect with their messages, CIF files opened, and closing.
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

#include "structfile/text_file.h"
#include "tessalune/tessalune_app.h"
#include "tests/tessalune/editor_helpers.h"

using namespace xelmor;
using namespace xelmor::tessalune;
using namespace xelmor::test;

namespace {

// Absolute tolerance in g/cm^3 for a density read back from the text of id1101. The expected
// values carry three decimals, so the shown density must agree with them to within half of the
// last digit.
constexpr double kDensityTolerance = 5e-4;

// These messages are compared verbatim, trailing blanks included. The bounds named in the two
// messages below are the ones checks_data probes from both sides.
const QString kNameMessage = QStringLiteral("Please enter a crystal name!   ");
const QString kLengthMessage = QStringLiteral("Please enter a number between 0.001 and 5000.");
const QString kAngleMessage = QStringLiteral("Please enter a number between 0.001 and 179.999.");

// A GaAs cell with distinct temperatures for the two kinds, atoms in lower case.
const QByteArray kGaAsLowerCase = "GaAs\r\n5.6533 5.6533 5.6533\r\n90 90 90\r\n2\r\n"
                                  "ga 0 0 0 1\r\nAS 0.25 0.25 0.25 0.5\r\n300\r\n400\r\n";

// Corundum as the databases give it: two atom sites and the symbol of R -3 c.
const QByteArray kCorundumCif =
    "data_corundum\n_chemical_name_mineral Corundum\n_cell_length_a 4.7602(4)\n"
    "_cell_length_b 4.7602(4)\n_cell_length_c 12.9933(17)\n_cell_angle_alpha 90\n"
    "_cell_angle_beta 90\n_cell_angle_gamma 120\n_space_group_name_H-M_alt 'R -3 c'\n"
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
    "_atom_site_fract_y\n_atom_site_fract_z\nAl Al3+ 0 0 0.35216\nO O2- 0.30624 0 0.25\n";

// Looks the note label up by its object name. findChild returns null when there is no such child,
// and the callers dereference the result without a check.
QLabel* Note(QWidget& w) {
    return w.findChild<QLabel*>(QStringLiteral("readNote"));
}

// Bundles the message recorder, the file script and the dialog for one test. Members are built in
// declaration order, so messages and files exist before dlg is constructed and outlive it when the
// Editor goes out of scope.
struct Editor {
    MessageRecorder messages;
    FileScript files;
    CTessaluneDlg dlg;
    // Shows the dialog and waits until it is the active window. FocusId checks later in the tests
    // only see the dialog's focus once its window is active.
    Editor() {
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
    }
    // Queues the path that the next file request will answer with, then presses id1074 (Open).
    // Each call adds one entry to files.requests, as openShowsTheFile checks.
    void Open(const QString& path) {
        files.paths.push_back(path);
        Press(dlg, "id1074");
    }
};

} // namespace

class EditorDialogTest : public QObject {
    Q_OBJECT
private slots:
    // The message captions checked in newEditor and failedOpenKeepsTheControls are "Tessalune",
    // the name set here before any dialog is built.
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Tessalune")); }

    // A fresh editor has a blank name, zero lengths, 90 degree angles, one empty row numbered 1
    // and six blank temperature fields. Pressing id1102 on it stops at the name check first: one
    // message, focus on id1007, and id1101 stays blank.
    void newEditor() {
        Editor e;
        QCOMPARE(e.dlg.windowTitle(), QStringLiteral("Editor of Crystal Structures"));
        QVERIFY(!e.dlg.windowIcon().isNull());
        QCOMPARE(Edit(e.dlg, "id1007")->text(), QString());
        // The cell controls show the lengths first and then the angles, in the order a, b, c,
        // alpha, beta, gamma.
        QCOMPARE(CellTexts(e.dlg), QStringList({"0", "0", "0", "90", "90", "90"}));
        QCOMPARE(Rows(e.dlg), QList<QStringList>({{"1", "", "", "", "", ""}}));
        QCOMPARE(Temperatures(e.dlg), QStringList(6, QString()));
        Press(e.dlg, "id1102");
        QCOMPARE(e.messages.Texts(), QStringList({kNameMessage}));
        QCOMPARE(e.messages.messages[0].caption, std::string("Tessalune"));
        QCOMPARE(FocusId(), QStringLiteral("id1007"));
        QCOMPARE(Edit(e.dlg, "id1101")->text(), QString());
    }

    // One field at a time set on a valid silicon-like cell with one atom: refused with the
    // message and the focus on the field, or accepted (a density is shown).
    void checks_data() {
        // Each row changes one control, given by its object name, to one text and names the
        // message it should raise.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::newRow("name blanks") << "id1007"
                                     << "   " << kNameMessage;
        // The length bound is inclusive: 0.0005 is refused while 0.001, the next row, is accepted.
        QTest::newRow("a 0.0005") << "id1008"
                                  << "0.0005" << kLengthMessage;
        QTest::newRow("a 0.001") << "id1008"
                                 << "0.001" << QString();
        QTest::newRow("b not a number") << "id1009"
                                        << "abc" << kLengthMessage;
        // 1e999 is beyond the range of a double. It is refused with the same message as text that
        // is no number at all.
        QTest::newRow("b overflowing") << "id1009"
                                       << "1e999" << kLengthMessage;
        QTest::newRow("c 5000") << "id1010"
                                << "5000" << QString();
        QTest::newRow("c 5000.01") << "id1010"
                                   << "5000.01" << kLengthMessage;
        // Only the leading number is read, so "5.4 A" passes as a length. The same rule lets
        // "400.5 K" stand as a temperature later in this file.
        QTest::newRow("c leading number") << "id1010"
                                          << "5.4 A" << QString();
        QTest::newRow("alpha 179.999") << "id1011"
                                       << "179.999" << QString();
        // Alpha accepts 179.999 and refuses 179.9991, so its upper bound is inclusive at 179.999.
        // Zero, in the next row, is refused.
        QTest::newRow("alpha 179.9991") << "id1011"
                                        << "179.9991" << kAngleMessage;
        QTest::newRow("alpha 0") << "id1011"
                                 << "0" << kAngleMessage;
        QTest::newRow("beta 179.999") << "id1012"
                                      << "179.999" << kAngleMessage;
        QTest::newRow("beta 179.998") << "id1012"
                                      << "179.998" << QString();
        QTest::newRow("gamma 179.999") << "id1013"
                                       << "179.999" << kAngleMessage;
        QTest::newRow("gamma 0.001") << "id1013"
                                     << "0.001" << QString();
    }
    // Every row starts from a valid cubic cell of 5 Å with one atom of Z 14 at the origin. The one
    // control changed by the row is therefore the only thing that can fail.
    void checks() {
        QFETCH(QString, id);
        QFETCH(QString, text);
        QFETCH(QString, message);
        Editor e;
        SetCell(e.dlg, QStringLiteral("Test"), {"5", "5", "5", "90", "90", "90"});
        AddAtom(e.dlg, 14, 0, 0, 0);
        // The QByteArray from toLatin1 lives until the end of this full statement, which covers
        // the call to Edit that reads it.
        QLineEdit* field = Edit(e.dlg, id.toLatin1().constData());
        field->setText(text);
        Press(e.dlg, "id1102");
        // An empty message column means the row is accepted: no message is recorded and a density
        // appears in id1101.
        if (message.isEmpty()) {
            QVERIFY(e.messages.messages.empty());
            QVERIFY(!Edit(e.dlg, "id1101")->text().isEmpty());
            return;
        }
        QCOMPARE(e.messages.Texts(), QStringList({message}));
        QCOMPARE(FocusId(), id);
        // The controls keep what was typed, and the atoms' temperature stays unlabelled.
        QCOMPARE(field->text(), text);
        QCOMPARE(Edit(e.dlg, "id1101")->text(), QString());
        // Save As refuses the same way and asks for no file.
        e.messages.Clear();
        Press(e.dlg, "id1038");
        QCOMPARE(e.messages.Texts(), QStringList({message}));
        // No file request was made, so Save As runs the same checks before it asks for a file.
        QVERIFY(e.files.requests.empty());
    }

    // A valid cell with only the empty row is refused by Save As. The atom list id1100 takes the
    // focus with its row 0, the empty row, selected, and no save dialog is requested.
    void noAtomRefused() {
        Editor e;
        SetCell(e.dlg, QStringLiteral("Empty"), {"5", "5", "5", "90", "90", "90"});
        Press(e.dlg, "id1038");
        QCOMPARE(e.messages.Texts(), QStringList({"No atom was added!   "}));
        QCOMPARE(FocusId(), QStringLiteral("id1100"));
        QCOMPARE(List(e.dlg)->SelectedRow(), 0);
        QVERIFY(e.files.requests.empty());
    }

    // Diamond cells of silicon and germanium. For silicon the expected value follows 8 × 28.0855
    // g/mol / (0.602214 × 5.4309³ Å³), which is about 2.329 g/cm^3.
    void density_data() {
        QTest::addColumn<int>("Z");
        QTest::addColumn<QString>("a");
        QTest::addColumn<double>("expected");
        QTest::newRow("silicon") << 14 << "5.4309" << 2.329;
        QTest::newRow("germanium") << 32 << "5.6579" << 5.324;
    }
    // The name is given with blanks on both sides, so the check's trimming can be seen in the name
    // control afterwards.
    void density() {
        QFETCH(int, Z);
        QFETCH(QString, a);
        QFETCH(double, expected);
        Editor e;
        SetCell(e.dlg, QStringLiteral(" Crystal "), {a, a, a, "90", "90", "90"});
        AddDiamondAtoms(e.dlg, Z);
        // Eight diamond atoms plus the empty row the list keeps at its end for the next atom; the
        // new editor shows that row alone.
        QCOMPARE(Rows(e.dlg).size(), 9);
        Press(e.dlg, "id1102");
        QVERIFY(e.messages.messages.empty());
        const double density = Edit(e.dlg, "id1101")->text().toDouble();
        QVERIFY2(std::abs(density - expected) < kDensityTolerance,
                 qPrintable(Edit(e.dlg, "id1101")->text()));
        // The check rewrote the controls: the name trimmed, the kind labelled.
        QCOMPARE(Edit(e.dlg, "id1007")->text(), QStringLiteral("Crystal"));
        // The first temperature field was blank; after the check it reads 0 followed by the kind's
        // symbol in parentheses.
        QCOMPARE(
            Temperatures(e.dlg)[0],
            QStringLiteral("0 (%1)").arg(Z == 14 ? QStringLiteral("Si") : QStringLiteral("Ge")));
    }

    // Opens the shared GaAs data file and computes its density, then shows that opening a file
    // clears the density shown.
    void gaasDensityAfterOpen() {
        Editor e;
        e.Open(DataFile("GaAs.struct"));
        QVERIFY(e.messages.messages.empty());
        Press(e.dlg, "id1102");
        const double density = Edit(e.dlg, "id1101")->text().toDouble();
        QVERIFY(std::abs(density - 5.317) < kDensityTolerance);
        // A structure opened after it does not show the density of the one before.
        e.Open(DataFile("GaAs.struct"));
        QCOMPARE(Edit(e.dlg, "id1101")->text(), QString());
    }

    // Each angle of 170° passes the range check on its own. Together they give 1 − 3·cos²170° +
    // 2·cos³170°, about 1 − 2.910 − 1.910 = −3.82. That is below zero, so there is no volume;
    // focus goes to alpha, id1011.
    void cellWithoutVolume() {
        Editor e;
        SetCell(e.dlg, QStringLiteral("Flat"), {"5", "5", "5", "170", "170", "170"});
        AddAtom(e.dlg, 14, 0, 0, 0);
        // A density set beforehand shows that the refusal clears id1101 instead of leaving an old
        // value there.
        Edit(e.dlg, "id1101")->setText(QStringLiteral("1.5"));
        Press(e.dlg, "id1102");
        QCOMPARE(e.messages.Texts(),
                 QStringList({"The cell angles alpha, beta and gamma do not form a unit cell."}));
        QCOMPARE(FocusId(), QStringLiteral("id1011"));
        QCOMPARE(Edit(e.dlg, "id1101")->text(), QString());
    }

    // Atoms are added with As (Z 33) before Ga (Z 31), yet the temperature fields and KindList
    // follow ascending Z, with Ga first. Save As then writes atoms in entry order but temperatures
    // in Z order.
    void temperaturesInAscendingZ() {
        // The temporary folder is declared before the Editor, so it is destroyed after the dialog
        // and removes the saved file only at the end of the test.
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("GaAs.struct"));
        Editor e;
        SetCell(e.dlg, QStringLiteral("GaAs"), {"5.6533", "5.6533", "5.6533", "90", "90", "90"});
        AddAtom(e.dlg, 33, 0.25, 0.25, 0.25);
        AddAtom(e.dlg, 31, 0, 0, 0, 0.5);
        Press(e.dlg, "id1102");
        QVERIFY(e.messages.messages.empty());
        QCOMPARE(Temperatures(e.dlg), QStringList({"0 (Ga)", "0 (As)", "", "", "", ""}));
        QCOMPARE(e.dlg.KindList(), std::vector<int>({31, 33}));
        Edit(e.dlg, "id1015")->setText(QStringLiteral("300"));
        // A unit after the number is dropped: the field reads "400.5 (As)" once Save As has run
        // its checks.
        Edit(e.dlg, "id1016")->setText(QStringLiteral("400.5 K"));
        // The save dialog answers with this path, the only one queued.
        e.files.paths.push_back(path);
        Press(e.dlg, "id1038");
        QVERIFY(e.messages.messages.empty());
        QCOMPARE(Temperatures(e.dlg), QStringList({"300 (Ga)", "400.5 (As)", "", "", "", ""}));
        QCOMPARE(e.files.requests.size(), std::size_t{1});
        const FileScript::Request& save = e.files.requests[0];
        QVERIFY(save.save);
        QCOMPARE(save.title, QStringLiteral("Save Crystal Structure"));
        QCOMPARE(save.filter,
                 QStringLiteral("Structure File (*.struct)|*.struct|All Files (*.*)|*.*||"));
        QCOMPARE(save.defaultExt, QStringLiteral("struct"));
        QCOMPARE(save.folder, QString());
        // The proposed file name is the crystal name; the folder is left empty.
        QCOMPARE(save.proposedName, QStringLiteral("GaAs"));
        // The file is written with CRLF line ends and tabs before each trailing comment. Atom rows
        // keep their entry order (As, then Ga at occupancy 0.5), while each temperature line names
        // its kind.
        QCOMPARE(ReadFile(path), QByteArray("! Crystal Structure File\r\n"
                                            "! Version 3.1\r\n"
                                            "\r\n"
                                            "GaAs\t\t\t! Crystal Name\r\n"
                                            "5.6533\t5.6533\t5.6533\t! Lattice constants a, b, "
                                            "c (A)\r\n"
                                            "90\t90\t90\t! alpha, beta, gamma (degrees)\r\n"
                                            "\r\n"
                                            "2\t! Total number of atoms in unit cell\r\n"
                                            "\r\n"
                                            "! Atom\tX\tY\tZ\tOccupancy\r\n"
                                            "As\t0.25\t0.25\t0.25\t1\r\n"
                                            "Ga\t0\t0\t0\t0.5\r\n"
                                            "\r\n"
                                            "300\t! Ga, Debye-Waller temperature(K)\r\n"
                                            "400.5\t! As, Debye-Waller temperature(K)\r\n"
                                            "\r\n"
                                            "! You can add any references below.\r\n"));
    }

    // Temperatures shown with their kind stay with that kind when a kind of lower Z comes in
    // or a kind goes; unlabelled ones are taken in order; negative ones count as unknown.
    void temperaturesFollowTheirKind() {
        // The file spells the atoms "ga" and "AS"; they are read as Ga and As with their
        // temperatures labelled.
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("lower.struct"));
        WriteFile(path, kGaAsLowerCase);
        Editor e;
        e.Open(path);
        QCOMPARE(Temperatures(e.dlg), QStringList({"300 (Ga)", "400 (As)", "", "", "", ""}));
        // Al has Z 13, below Ga. After the check it takes the first field with 0, and the labelled
        // values move one field on with their kinds.
        AddAtom(e.dlg, 13, 0.5, 0.5, 0.5); // aluminium, below gallium
        Press(e.dlg, "id1102");
        QCOMPARE(Temperatures(e.dlg), QStringList({"0 (Al)", "300 (Ga)", "400 (As)", "", "", ""}));
        // Gallium goes: its temperature goes with it; an unlabelled value is taken in order.
        Edit(e.dlg, "id1015")->setText(QStringLiteral("250"));
        // Row 0 holds the only Ga atom, from the file, so deleting it removes the kind Ga.
        List(e.dlg)->SelectRow(0);
        List(e.dlg)->OnDelete();
        Press(e.dlg, "id1102");
        // With Ga gone the kinds are Al and As. The unlabelled 250 is taken in order for Al, and
        // "400 (As)" keeps its kind.
        QCOMPARE(Temperatures(e.dlg), QStringList({"250 (Al)", "400 (As)", "", "", "", ""}));
        // A negative value counts as unknown and is shown as 0 after the next check.
        Edit(e.dlg, "id1016")->setText(QStringLiteral("-7 (As)"));
        Press(e.dlg, "id1102");
        QCOMPARE(Temperatures(e.dlg), QStringList({"250 (Al)", "0 (As)", "", "", "", ""}));
        QVERIFY(e.messages.messages.empty());
    }

    // Opens the lower-case GaAs file and checks both the request made to the file dialog and what
    // the controls show afterwards.
    void openShowsTheFile() {
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("lower.struct"));
        WriteFile(path, kGaAsLowerCase);
        Editor e;
        e.Open(path);
        QVERIFY(e.messages.messages.empty());
        QCOMPARE(e.files.requests.size(), std::size_t{1});
        const FileScript::Request& open = e.files.requests[0];
        QVERIFY(!open.save);
        QCOMPARE(open.title, QStringLiteral("Open Crystal Structure File"));
        // Open offers both formats and all files; Save As offers only the structure format.
        QCOMPARE(open.filter, QStringLiteral("Crystal Structure Files (*.struct)|*.struct|CIF "
                                             "Files (*.cif)|*.cif|All Files (*.*)|*.*||"));
        QCOMPARE(open.defaultExt, QStringLiteral("struct"));
        QCOMPARE(open.folder, QString());
        QCOMPARE(Edit(e.dlg, "id1007")->text(), QStringLiteral("GaAs"));
        QCOMPARE(CellTexts(e.dlg), QStringList({"5.6533", "5.6533", "5.6533", "90", "90", "90"}));
        QCOMPARE(Rows(e.dlg), QList<QStringList>({{"1", "Ga", "0", "0", "0", "1"},
                                                  {"2", "As", "0.25", "0.25", "0.25", "0.5"},
                                                  {"3", "", "", "", "", ""}}));
        // The structure held by the dialog pads the temperatures to six entries with zeros, one
        // per temperature field.
        QCOMPARE(e.dlg.Structure().temperatures, std::vector<double>({300, 400, 0, 0, 0, 0}));
    }

    // A CIF file opens as the full cell with unknown (0) Debye temperatures; Save As writes the
    // editor's own structure file.
    void openCifThenSaveStructureFile() {
        // Opens the corundum CIF text defined above, checks the expanded cell and its note, then
        // saves it and reads the saved file back in the editor's dialect.
        QTemporaryDir tmp;
        const QString cif = tmp.filePath(QStringLiteral("corundum.cif"));
        const QString saved = tmp.filePath(QStringLiteral("Corundum.struct"));
        WriteFile(cif, kCorundumCif);
        Editor e;
        e.Open(cif);
        QVERIFY(e.messages.messages.empty());
        QCOMPARE(Edit(e.dlg, "id1007")->text(), QStringLiteral("Corundum"));
        // Uncertainties in parentheses, such as "4.7602(4)", are dropped from the lengths.
        QCOMPARE(CellTexts(e.dlg), QStringList({"4.7602", "4.7602", "12.9933", "90", "90", "120"}));
        const QList<QStringList> rows = Rows(e.dlg);
        // Two atom sites of R -3 c expand to 12 Al and 18 O, which is 30 atoms plus the empty row
        // at the end.
        QCOMPARE(rows.size(), 31);
        QCOMPARE(rows[0], QStringList({"1", "Al", "0", "0", "0.35216", "1"}));
        QCOMPARE(rows[30], QStringList({"31", "", "", "", "", ""}));
        // Fields follow ascending Z, so O (8) comes before Al (13); the CIF gives no temperatures,
        // so both read 0.
        QCOMPARE(Temperatures(e.dlg), QStringList({"0 (O)", "0 (Al)", "", "", "", ""}));
        QCOMPARE(Note(e.dlg)->text(),
                 QStringLiteral("Data block 'corundum': 2 atom sites give 30 atoms in the cell.\n"
                                "Symmetry from the Hermann-Mauguin symbol 'R -3 c' (R -3 c:H)."));
        QVERIFY(Note(e.dlg)->isVisible());
        Press(e.dlg, "id1102");
        // 12 × 26.98 + 18 × 16.00 is about 611.8 g/mol. The cell holds 4.7602² × 12.9933 × sin
        // 120°, about 255.0 Å³. 611.8 / (0.602214 × 255.0) is about 3.984 g/cm^3.
        QVERIFY(std::abs(Edit(e.dlg, "id1101")->text().toDouble() - 3.984) < kDensityTolerance);

        e.files.paths.push_back(saved);
        Press(e.dlg, "id1038");
        QVERIFY(e.messages.messages.empty());
        // The proposed name comes from the crystal name, which the CIF's mineral name supplied.
        QCOMPARE(e.files.requests.back().proposedName, QStringLiteral("Corundum"));
        const StructReadResult back =
            ReadStructureFile(saved.toStdString(), StructDialect::Tessalune);
        QVERIFY(back.data);
        QCOMPARE(back.data->atoms.size(), std::size_t{30});
        // Read back, the file holds one temperature per kind, both 0.
        QCOMPARE(back.data->temperatures, std::vector<double>({0, 0}));
    }

    // A CIF with a cell length but no atom sites is refused. The message is shown, and the
    // controls still show the GaAs structure opened before it.
    void badCifKeepsTheControls() {
        QTemporaryDir tmp;
        const QString bad = tmp.filePath(QStringLiteral("bad.cif"));
        WriteFile(bad, "data_x\n_cell_length_a 5\n");
        Editor e;
        e.Open(DataFile("GaAs.struct"));
        const QList<QStringList> rows = Rows(e.dlg);
        e.Open(bad);
        QCOMPARE(e.messages.messages.size(), std::size_t{1});
        const Message& read = e.messages.messages[0];
        QCOMPARE(read.text, ("Cannot read the CIF file " + bad +
                             ":\nno atom sites: no data block has _atom_site_fract_x.")
                                .toStdString());
        QCOMPARE(read.caption, std::string("Error in Reading Structure File"));
        QCOMPARE(read.icon, MsgIcon::Exclamation);
        QCOMPARE(Rows(e.dlg), rows);
        QCOMPARE(Edit(e.dlg, "id1007")->text(), QStringLiteral("GaAs"));
        // The note is hidden when the read fails.
        QVERIFY(Note(e.dlg)->isHidden());
    }

    // Two failed opens in a row, one for a format error and one for a missing file. Each shows its
    // own caption and icon, and neither changes the controls.
    void failedOpenKeepsTheControls() {
        QTemporaryDir tmp;
        const QString missing = tmp.filePath(QStringLiteral("missing.struct"));
        Editor e;
        e.Open(DataFile("GaAs.struct"));
        // The rows and temperatures are saved here so they can be compared after both failures.
        const QList<QStringList> rows = Rows(e.dlg);
        const QStringList temperatures = Temperatures(e.dlg);
        // Xelmor's example file has no temperature lines: the editor cannot read it.
        e.Open(DataFile("Silicon.struct"));
        e.Open(missing);
        QCOMPARE(e.messages.messages.size(), std::size_t{2});
        const Message& read = e.messages.messages[0];
        QCOMPARE(read.text, std::string("Failed to read the file.\n\nPlease use Notepad to "
                                        "correct this file.   \nSee \"Silicon.struct\" for "
                                        "correct format."));
        QCOMPARE(read.caption, std::string("Error in Reading Structure File"));
        QCOMPARE(read.icon, MsgIcon::Exclamation);
        const Message& open = e.messages.messages[1];
        QCOMPARE(open.text, ("Failed to open file '" + missing + "' !    ").toStdString());
        QCOMPARE(open.caption, std::string("Tessalune"));
        // A file that cannot be opened uses the Stop icon, while a file that cannot be read uses
        // Exclamation.
        QCOMPARE(open.icon, MsgIcon::Stop);
        QCOMPARE(Rows(e.dlg), rows);
        QCOMPARE(Temperatures(e.dlg), temperatures);
        QCOMPARE(Edit(e.dlg, "id1007")->text(), QStringLiteral("GaAs"));
        // A cancelled choice reads nothing.
        Press(e.dlg, "id1074");
        QCOMPARE(e.messages.messages.size(), std::size_t{2});
        QCOMPARE(Rows(e.dlg), rows);
    }

    // The fault is stored as an int and cast back to FileWriteFault in saveFailures. Both messages
    // take the path for %1.
    void saveFailures_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message"); // %1: the path
        QTest::newRow("cannot create")
            << int(FileWriteFault::Create) << "Pellucidor cannot create the file \"%1\" !";
        QTest::newRow("write error")
            << int(FileWriteFault::Write)
            << "Error occurred in saving the structure into file\n\n %1 !   ";
    }
    // A file with the bytes "old" is already at the target path. The injected fault must fire
    // during Save As, and the old bytes must be left in place for both kinds of fault.
    void saveFailures() {
        QFETCH(int, fault);
        QFETCH(QString, message);
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("kept.struct"));
        WriteFile(path, "old");
        Editor e;
        e.Open(DataFile("GaAs.struct"));
        e.files.paths.push_back(path);
        // The injected fault lasts as long as this local object, which is until the end of the
        // test.
        FileWriteFaultForTesting injected{FileWriteFault(fault)};
        Press(e.dlg, "id1038");
        QVERIFY(injected.Triggered());
        QCOMPARE(e.messages.Texts(), QStringList({message.arg(path)}));
        QCOMPARE(e.messages.messages[0].icon, MsgIcon::Stop);
        QCOMPARE(ReadFile(path), QByteArray("old"));
    }

    // The name is trimmed and "/" becomes "_", while inner blanks and digits are kept in the
    // proposed name.
    void proposedNameIsAFileName() {
        Editor e;
        e.Open(DataFile("GaAs.struct"));
        Edit(e.dlg, "id1007")->setText(QStringLiteral("  Ga/As 300 K "));
        Press(e.dlg, "id1038"); // the choice is cancelled
        QCOMPARE(e.files.requests.back().proposedName, QStringLiteral("Ga_As 300 K"));
        QVERIFY(e.messages.messages.empty());
    }

    // Runs the whole application. The script sees the editor, types an unsaved name and presses
    // id1. Run returns 0 with no message and no file request, so closing asks nothing about
    // unsaved changes.
    void closeEndsWithoutAsking() {
        // These are constructed before the app runs; the checks after Run read what they recorded.
        MessageRecorder messages;
        FileScript files;
        DialogScript script([](QDialog& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Editor of Crystal Structures"));
            Edit(d, "id1007")->setText(QStringLiteral("unsaved"));
            Press(d, "id1");
        });
        CTessaluneApp app;
        QCOMPARE(app.Run(), 0);
        QCOMPARE(script.titles, QStringList({"Editor of Crystal Structures"}));
        QVERIFY(messages.messages.empty());
        QVERIFY(files.requests.empty());
    }

    // Every listed control has a QLabel whose buddy it is, so each label's mnemonic moves the
    // focus to its control.
    void labelsAreBuddies() {
        CTessaluneDlg d;
        QStringList labelled;
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->buddy())
                labelled << l->buddy()->objectName();
        for (int id :
             {1007, 1008, 1009, 1010, 1011, 1012, 1013, 1100, 1015, 1016, 1017, 1018, 1019, 1020})
            QVERIFY2(labelled.contains(QStringLiteral("id%1").arg(id)),
                     qPrintable(QString::number(id)));
        // id1074 is the default button, so Return in the dialog presses Open.
        QVERIFY(d.findChild<QPushButton*>(QStringLiteral("id1074"))->isDefault());
    }
};

// QTEST_MAIN supplies main and runs every private slot as a test. The moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(EditorDialogTest)
#include "tessalune_dialog_test.moc"
