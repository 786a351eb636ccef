// The crystal structure dialog as the Crystal button runs it: import of structure and CIF files
// with its messages and the folder it remembers, the lattice checks of OK and "Save as...", the
// format help, and what the parameter set takes over.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

#include "structfile/struct_file.h"
#include "tests/gui/test_doubles.h"
#include "tests/gui/test_files.h"
#include "xelmor/core/params.h"
#include "xelmor/dialogs/dlg_cryst.h"
#include "xelmor/dialogs/first_pattern.h"

using namespace xelmor;

namespace {

// The edits for a, b, c, alpha, beta and gamma, in that order. latticeChecks indexes this array by
// field number, so field 5 is gamma.
const char* const kLatticeIds[6] = {"id1118", "id1119", "id1120", "id1121", "id1122", "id1123"};

// The example structure file in the built program's folder. With no structure, the dialog also
// shows this path in its path edit.
QString SiliconFile() {
    return test::BuiltProgramDir() + QStringLiteral("/Silicon.struct");
}

QLineEdit* Edit(QWidget& d, const char* id) {
    return d.findChild<QLineEdit*>(QLatin1String(id));
}

void Press(QWidget& d, const char* id) {
    QPushButton* b = d.findChild<QPushButton*>(QLatin1String(id));
    // On a missing button, QVERIFY2 returns from this helper before any null pointer is clicked,
    // and the failure message names the id.
    QVERIFY2(b, id);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The texts of the atom list, row by row.
QList<QStringList> Rows(QWidget& d) {
    // TableTexts gives the table's cell texts row by row. The columns seen here are index,
    // element, x, y, z and a last value.
    return test::TableTexts(d, QStringLiteral("id1124"));
}

QStringList Lattice(QWidget& d) {
    QStringList out;
    for (const char* id : kLatticeIds)
        out << Edit(d, id)->text();
    return out;
}

// A structure file as Xelmor writes it, with the cell given.
void WriteStruct(const QString& path, const char* cell, const char* angles) {
    test::WriteFile(path, QByteArray("Test cell\r\n") + cell + "\r\n" + angles +
                              "\r\n2\r\nSi 0 0 0 1\r\nC 0.25 0.25 0.25 0.5\r\n");
}

// Description and pattern pairs are separated by '|', and the list ends with "||". The save dialog
// gets the same list without the CIF pair.
const QString kImportFilter = QStringLiteral(
    "Crystal Files (*.struct)|*.struct|CIF Files (*.cif)|*.cif|All Files (*.*)|*.*||");

// Corundum as the databases give it: two atom sites and the symbol of R -3 c.
const QByteArray kCorundumCif =
    "data_corundum\n_chemical_name_mineral Corundum\n_cell_length_a 4.7602(4)\n"
    "_cell_length_b 4.7602(4)\n_cell_length_c 12.9933(17)\n_cell_angle_alpha 90\n"
    "_cell_angle_beta 90\n_cell_angle_gamma 120\n_space_group_name_H-M_alt 'R -3 c'\n"
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
    "_atom_site_fract_y\n_atom_site_fract_z\nAl Al3+ 0 0 0.35216\nO O2- 0.30624 0 0.25\n";

// This note is shown after a CIF import and hidden after a structure-file import.
const QString kCorundumNote =
    QStringLiteral("Data block 'corundum': 2 atom sites give 30 atoms in the cell.\n"
                   "Symmetry from the Hermann-Mauguin symbol 'R -3 c' (R -3 c:H).");

QLabel* Note(QWidget& d) {
    return d.findChild<QLabel*>(QStringLiteral("readNote"));
}

// Returns the object name of the widget holding the application's focus, or an empty string when
// none has it.
QString FocusId() {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

} // namespace

class DialogCrystalTest : public QObject {
    Q_OBJECT
private slots:
    void okWithoutImportChangesNothing() {
        test::MessageRecorder messages;
        test::FileScript files;
        CParameterSet p;
        test::SetUpSilicon(p);
        // A copy of the parameter set taken before the run, compared field by field afterwards.
        const CParameterSet before = p;
        test::DialogScript script([](QDialog& d) {
            // The edits show the program's crystal; a changed value is not taken over.
            QCOMPARE(Lattice(d), QStringList({"5.431", "5.431", "5.431", "90", "90", "90"}));
            QCOMPARE(Rows(d).size(), 8);
            Edit(d, "id1118")->setText(QStringLiteral("6"));
            // With the program's crystal present, OK raises no message, unlike OK on an empty
            // structure.
            Press(d, "id1");
        });
        QString dir = QStringLiteral("/somewhere");
        // The run returns false because nothing was imported. The folder passed in is left as
        // given.
        QVERIFY(!RunCrystalDialog(nullptr, p, dir, test::BuiltProgramDir()));
        QCOMPARE(script.titles, QStringList({"Crystal Structure"})); // no geometry dialog
        QVERIFY(messages.messages.empty());
        QCOMPARE(p.m_a, before.m_a);
        QVERIFY(p.m_Atoms == before.m_Atoms);
        // The geometry flag stays 1 here, whereas an import resets it to 0.
        QCOMPARE(p.m_bGeometrySet, 1);
        QCOMPARE(dir, QStringLiteral("/somewhere"));
    }

    void withoutStructureOkAndSaveRefuse() {
        test::MessageRecorder messages;
        test::FileScript files;
        // The dialog gets an empty structure, and its lattice edits start disabled.
        CDlgCryst d(StructureData{}, QString(), test::BuiltProgramDir());
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        for (const char* id : kLatticeIds)
            QVERIFY(!Edit(d, id)->isEnabled());
        QCOMPARE(Edit(d, "id1103")->text(), SiliconFile());
        // Save and OK each refuse with their own message. No file dialog opens, the dialog stays
        // open and its result remains Rejected.
        Press(d, "id1108");
        Press(d, "id1");
        QCOMPARE(messages.Texts(), QStringList({"No crystal structure available.",
                                                "No Crystal Structure has been imported yet."}));
        QVERIFY(files.requests.empty());
        QVERIFY(d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    void importTakesOverTheTypedCell() {
        test::MessageRecorder messages;
        test::FileScript files;
        // FileScript answers the file dialogs in order with the queued paths.
        files.paths.push_back(SiliconFile());
        CParameterSet p;
        // These fields are set so the import's effect on them shows: m_Isat returns to -1 and the
        // geometry flag to 0.
        p.m_Wavelength = {0.5, 1.0};
        p.m_Intensity = {1.0, 1.0};
        p.m_Isat = 5.0;
        p.m_bGeometrySet = 1;
        test::DialogScript script([](QDialog& d) {
            QVERIFY(QTest::qWaitForWindowActive(&d));
            Press(d, "id1105");
            // After an import, the focus moves to id1, the button this test presses to accept.
            QCOMPARE(FocusId(), QStringLiteral("id1"));
            QCOMPARE(Edit(d, "id1126")->text(), QStringLiteral("Silicon"));
            QCOMPARE(Lattice(d), QStringList({"5.4309", "5.4309", "5.4309", "90", "90", "90"}));
            const QList<QStringList> rows = Rows(d);
            QCOMPARE(rows.size(), 8);
            QCOMPARE(rows[0], QStringList({"1", "Si", "0", "0", "0", "1"}));
            QCOMPARE(rows[7], QStringList({"8", "Si", "0.75", "0.75", "0.25", "1"}));
            // A cell value typed after the import overrides the file: m_a becomes 5.5 while m_b
            // keeps 5.4309.
            Edit(d, "id1118")->setText(QStringLiteral("5.5"));
            Press(d, "id1");
        });
        QString dir;
        // dir is empty, so the open dialog starts in the program folder "/prog". After the import,
        // dir holds the imported file's folder.
        QVERIFY(RunCrystalDialog(nullptr, p, dir, QStringLiteral("/prog")));
        QVERIFY(messages.messages.empty());
        QCOMPARE(files.requests.size(), std::size_t{1});
        const test::FileScript::Request& open = files.requests[0];
        QVERIFY(!open.save);
        QCOMPARE(open.title, QStringLiteral("Open A Crystal Structure File"));
        QCOMPARE(open.filter, kImportFilter);
        QCOMPARE(open.defaultExt, QStringLiteral("struct"));
        QCOMPARE(open.folder, QStringLiteral("/prog")); // no folder remembered yet
        QCOMPARE(dir, test::BuiltProgramDir());
        QCOMPARE(p.m_strCrystalName, std::string("Silicon"));
        QCOMPARE(p.m_a, 5.5);
        QCOMPARE(p.m_b, 5.4309);
        QCOMPARE(p.nAtoms(), 8);
        QCOMPARE(p.nElements(), 1);
        // The reciprocal cell is recomputed from the typed a. With right angles, a* is 1/a, so
        // 1/5.5.
        QVERIFY(std::abs(p.m_Recip.ax - 1 / 5.5) < 1e-12);
        QCOMPARE(p.m_bGeometrySet, 0);
        QCOMPARE(p.m_Isat, -1.0);
    }

    // A CIF file, chosen by its extension in any case, gives the full cell; "Save as..." writes
    // it as a structure file.
    void importCifFileTakesOverTheFullCell() {
        QTemporaryDir tmp;
        const QString cif = tmp.filePath(QStringLiteral("Corundum.CIF"));
        const QString saved = tmp.filePath(QStringLiteral("corundum.struct"));
        test::WriteFile(cif, kCorundumCif);
        test::MessageRecorder messages;
        test::FileScript files;
        files.paths = {cif, saved};
        CParameterSet p;
        test::DialogScript script([&](QDialog& d) {
            QVERIFY(QTest::qWaitForWindowActive(&d));
            // The note stays hidden until a CIF file is read.
            QVERIFY(Note(d)->isHidden());
            Press(d, "id1105");
            QCOMPARE(Edit(d, "id1126")->text(), QStringLiteral("Corundum"));
            QCOMPARE(Lattice(d), QStringList({"4.7602", "4.7602", "12.9933", "90", "90", "120"}));
            const QList<QStringList> rows = Rows(d);
            QCOMPARE(rows.size(), 30);
            QCOMPARE(rows[0], QStringList({"1", "Al", "0", "0", "0.35216", "1"}));
            QCOMPARE(rows[12], QStringList({"13", "O", "0.30624", "0", "0.25", "1"}));
            QVERIFY(Note(d)->isVisible());
            QCOMPARE(Note(d)->text(), kCorundumNote);
            // Saving uses the second queued path. That file is read back after the dialog ends.
            Press(d, "id1108");
            Press(d, "id1");
        });
        QString dir;
        QVERIFY(RunCrystalDialog(nullptr, p, dir, QString()));
        QVERIFY(messages.messages.empty());
        QCOMPARE(files.requests[0].filter, kImportFilter);
        QCOMPARE(files.requests[1].filter,
                 QStringLiteral("Crystal Files (*.struct)|*.struct|All Files (*.*)|*.*||"));
        QCOMPARE(p.nAtoms(), 30);
        QCOMPARE(p.nElements(), 2);
        QCOMPARE(p.m_gamma, 120.0);
        // The folder is remembered with native separators.
        QCOMPARE(dir, QDir::toNativeSeparators(tmp.path()));
        // The saved file is read back in Xelmor's own dialect and must hold all 30 atoms.
        const StructReadResult back = ReadStructureFile(saved.toStdString(), StructDialect::Xelmor);
        QVERIFY(back.data);
        QCOMPARE(back.data->atoms.size(), std::size_t{30});
        for (std::size_t i = 0; i < 30; ++i) {
            const AtomSite &a = back.data->atoms[i], &b = p.m_Atoms[i];
            QCOMPARE(a.Z, b.Z);
            // Written with 8 decimals: 2/3 as 0.66666667.
            QVERIFY(std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.z - b.z) < 2e-8);
        }
    }

    // A CIF file that cannot be read says what is wrong and leaves the dialog as it was.
    void badCifFileChangesNothing() {
        QTemporaryDir tmp;
        const QString good = tmp.filePath(QStringLiteral("corundum.cif"));
        const QString bad = tmp.filePath(QStringLiteral("bad.cif"));
        test::WriteFile(good, kCorundumCif);
        QByteArray broken = kCorundumCif;
        // Only the space-group symbol is broken, so the read fails at the symmetry lookup and the
        // message names the symbol.
        broken.replace("'R -3 c'", "'R -3 q'");
        test::WriteFile(bad, broken);
        test::MessageRecorder messages;
        test::FileScript files;
        files.paths = {good, bad, SiliconFile()};
        CDlgCryst d(StructureData{}, QString(), QString());
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        Press(d, "id1105");
        // These are the rows of the good import. They must be unchanged after the failed second
        // import.
        const QList<QStringList> rows = Rows(d);
        Press(d, "id1105");
        QCOMPARE(messages.Texts(), QStringList({"Cannot read the CIF file " + bad +
                                                ":\nunknown space group 'R -3 q'."}));
        QCOMPARE(messages.messages[0].icon, MsgIcon::Exclamation);
        QCOMPARE(Rows(d), rows);
        QCOMPARE(Note(d)->text(), kCorundumNote);
        QVERIFY(Note(d)->isVisible());
        // A structure file has nothing to tell.
        Press(d, "id1105");
        QCOMPARE(Rows(d).size(), 8);
        QVERIFY(Note(d)->isHidden());
    }

    // Lengths must lie between 0.001 and 5000 and angles between 0.001 and 179.999, with the
    // bounds included. Blanks around a number are allowed. Trailing text, an empty edit and "inf"
    // count as no number.
    void latticeChecks_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: accepted
        const QString length = QStringLiteral("Enter a number between 0.001 and 5000.");
        const QString angle = QStringLiteral("Enter a number between 0.001 and 179.999.");
        QTest::newRow("a 0.0005") << 0 << "0.0005" << length;
        QTest::newRow("a 0.001") << 0 << "0.001" << QString();
        QTest::newRow("c 5000") << 2 << " 5000 " << QString();
        QTest::newRow("c 5000.01") << 2 << "5000.01" << length;
        QTest::newRow("b no number") << 1 << "5.4x" << QStringLiteral("Enter a number.");
        QTest::newRow("b empty") << 1 << "" << QStringLiteral("Enter a number.");
        QTest::newRow("b infinite") << 1 << "inf" << QStringLiteral("Enter a number.");
        QTest::newRow("alpha 179.9995") << 3 << "179.9995" << angle;
        QTest::newRow("gamma 179.999") << 5 << "179.999" << QString();
        QTest::newRow("beta 0") << 4 << "0" << angle;
    }
    void latticeChecks() {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        test::MessageRecorder messages;
        CParameterSet p;
        test::SetUpSilicon(p);
        // The structure gets the silicon atoms from p and a cubic cell of 5.4309 with right
        // angles.
        StructureData si{"Si", 5.4309, 5.4309, 5.4309, 90, 90, 90, p.m_Atoms, {}};
        CDlgCryst d(si, QString(), QString());
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        Edit(d, kLatticeIds[field])->setText(text);
        // gamma, the last edit, is wrong too: it is reached only when the field passes.
        if (field < 5)
            Edit(d, "id1123")->setText(QStringLiteral("200"));
        Press(d, "id1");
        // If a field other than gamma passes, the check goes on to gamma's 200. The angle message
        // and gamma's focus then prove that the field was accepted.
        if (message.isEmpty() && field < 5) {
            QCOMPARE(messages.Texts(), QStringList({"Enter a number between 0.001 and 179.999."}));
            QCOMPARE(FocusId(), QStringLiteral("id1123"));
            return;
        }
        // Only the gamma 179.999 row gets here: every field is valid, so the dialog is accepted
        // without a message.
        if (message.isEmpty()) {
            QVERIFY(messages.messages.empty());
            QCOMPARE(d.result(), int(QDialog::Accepted));
            return;
        }
        // A refused field gives exactly one message with the exclamation icon. The focus moves to
        // that field and the dialog stays open.
        QCOMPARE(messages.Texts(), QStringList({message}));
        QCOMPARE(messages.messages[0].icon, MsgIcon::Exclamation);
        QCOMPARE(FocusId(), QString::fromLatin1(kLatticeIds[field]));
        QVERIFY(d.isVisible());
    }

    void angleOfTheFileRefusedOnOkAndSave() {
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("wide.struct"));
        // A gamma of 179.9995 is accepted by the reader but lies outside the range that OK allows.
        WriteStruct(path, "5 5 5", "90 90 179.9995");
        test::MessageRecorder messages;
        test::FileScript files;
        files.paths = {path, tmp.filePath(QStringLiteral("out.struct"))};
        CDlgCryst d(StructureData{}, QString(), QString());
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        Press(d, "id1105");
        QVERIFY(messages.messages.empty()); // the reader takes the angle
        QCOMPARE(Edit(d, "id1123")->text(), QStringLiteral("179.9995"));
        Press(d, "id1");
        QCOMPARE(FocusId(), QStringLiteral("id1123"));
        Press(d, "id1108");
        const QString angle = QStringLiteral("Enter a number between 0.001 and 179.999.");
        // OK and Save give the same angle message. Save checks the lattice before asking for a
        // file, so the import's request is the only one recorded.
        QCOMPARE(messages.Texts(), QStringList({angle, angle}));
        QCOMPARE(files.requests.size(), std::size_t{1}); // no save dialog
        QVERIFY(d.isVisible());
    }

    void saveThenImportShowsTheSameList() {
        QTemporaryDir tmp;
        const QString saved = tmp.filePath(QStringLiteral("copy.struct"));
        test::MessageRecorder messages;
        test::FileScript files;
        files.paths = {SiliconFile(), saved};
        QList<QStringList> rows;
        {
            CDlgCryst d(StructureData{}, QStringLiteral("/start"), QString());
            d.show();
            QVERIFY(QTest::qWaitForWindowActive(&d));
            Press(d, "id1105");
            // Only c changes, to 6.25. The re-import must show that value with the same atom list.
            Edit(d, "id1120")->setText(QStringLiteral("6.25"));
            Press(d, "id1108");
            rows = Rows(d);
            // The folder of a save is not remembered.
            QCOMPARE(d.DirCrystal(), test::BuiltProgramDir());
        }
        QVERIFY(messages.messages.empty());
        QCOMPARE(files.requests.size(), std::size_t{2});
        const test::FileScript::Request& save = files.requests[1];
        QVERIFY(save.save);
        QCOMPARE(save.title, QStringLiteral("Save as A Crystal Structure File"));
        QCOMPARE(save.filter,
                 QStringLiteral("Crystal Files (*.struct)|*.struct|All Files (*.*)|*.*||"));
        QCOMPARE(save.defaultExt, QStringLiteral("struct"));
        // The save dialog starts in the import folder, not in the "/start" the dialog was given.
        QCOMPARE(save.folder, test::BuiltProgramDir());

        // The script now answers only with the saved file.
        files.paths = {saved};
        CDlgCryst again(StructureData{}, QString(), QString());
        again.show();
        QVERIFY(QTest::qWaitForWindowActive(&again));
        Press(again, "id1105");
        QVERIFY(messages.messages.empty());
        QCOMPARE(Rows(again), rows);
        QCOMPARE(Lattice(again), QStringList({"5.4309", "5.4309", "6.25", "90", "90", "90"}));
        QCOMPARE(Edit(again, "id1126")->text(), QStringLiteral("Silicon"));
    }

    void failedReadStillMovesTheFolder() {
        QTemporaryDir tmp;
        const QString bad = tmp.filePath(QStringLiteral("bad.struct"));
        // The cell line holds two numbers and the file ends after it.
        test::WriteFile(bad, "Broken\r\n5 5\r\n");
        test::MessageRecorder messages;
        test::FileScript files;
        files.paths = {SiliconFile(), bad, tmp.filePath(QStringLiteral("missing.struct"))};
        CDlgCryst d(StructureData{}, QString(), QString());
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        Press(d, "id1105");
        Press(d, "id1105");
        // The read of the broken file fails, yet the remembered folder has already moved to its
        // folder.
        QCOMPARE(d.DirCrystal(), QDir::toNativeSeparators(tmp.path()));
        Press(d, "id1105");
        QCOMPARE(messages.Texts(),
                 QStringList({"Cannot read " + bad +
                                  ".\nRefer to \"\\Silicon.struct\" for correct text format.",
                              "Cannot open the file  missing.struct! "}));
        QCOMPARE(messages.messages[0].icon, MsgIcon::Exclamation);
        // The structure read before stays.
        QCOMPARE(Rows(d).size(), 8);
        QCOMPARE(Edit(d, "id1126")->text(), QStringLiteral("Silicon"));
        // The first import succeeded, so Imported stays true after both failures.
        QVERIFY(d.Imported());
    }

    void cancelledImportChangesNothing() {
        test::MessageRecorder messages;
        test::FileScript files; // answers with an empty path
        CParameterSet p;
        test::DialogScript script([](QDialog& d) {
            // The empty answer cancels the import, and accept() then ends the dialog directly.
            Press(d, "id1105");
            d.accept();
        });
        QString dir = QStringLiteral("/kept");
        // Nothing was imported, so the run returns false and dir is unchanged. The file dialog
        // started in "/kept".
        QVERIFY(!RunCrystalDialog(nullptr, p, dir, QString()));
        QCOMPARE(dir, QStringLiteral("/kept"));
        QCOMPARE(files.requests.size(), std::size_t{1});
        QCOMPARE(files.requests[0].folder, QStringLiteral("/kept"));
        QCOMPARE(messages.Texts(), QStringList({"No Crystal Structure has been imported yet."}));
    }

    void formatHelpOpensTheExampleFile() {
        test::MessageRecorder messages;
        test::RecordingShell shell;
        // The program folder "/prog" sets where the example file is looked for.
        CDlgCryst d(StructureData{}, QString(), QStringLiteral("/prog"));
        d.show();
        // RecordingShell records each path it is asked to open. With succeed set to false, the
        // dialog instead shows a message naming the same path.
        Press(d, "id1129");
        QCOMPARE(shell.opened, QStringList({"/prog/Silicon.struct"}));
        QVERIFY(messages.messages.empty());
        shell.succeed = false;
        Press(d, "id1129");
        QCOMPARE(messages.Texts(),
                 QStringList({"Problems occured in lauching Notepad or Windows default "
                              "editor.\nPlease run Notepad yourself and open "
                              "/prog/Silicon.struct"}));
    }

    // A label's buddy takes the focus from the label's shortcut. Each lattice edit, the name edit
    // and the path edit must be some label's buddy.
    void labelsAreBuddies() {
        CDlgCryst d(StructureData{}, QString(), QString());
        QStringList labelled;
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->buddy())
                labelled << l->buddy()->objectName();
        for (const char* id : kLatticeIds)
            QVERIFY2(labelled.contains(QLatin1String(id)), id);
        QVERIFY(labelled.contains(QStringLiteral("id1126")));
        QVERIFY(labelled.contains(QStringLiteral("id1103")));
    }
};

QTEST_MAIN(DialogCrystalTest)
#include "dialog_crystal_test.moc"
