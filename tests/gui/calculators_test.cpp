// The calculators of the Tools menu: the angle between two planes (its cases, the zero-row
// messages, Enter calculating), the modeless unit converter's chains, and the structure-factor
// calculator on silicon.
#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

#include "tests/gui/test_doubles.h"
#include "tests/gui/test_files.h"
#include "xelmor/dialogs/dlg_unit_convert.h"
#include "xelmor/ui/commands.h"
#include "xelmor/ui/input_controls.h"

using namespace xelmor;
using namespace xelmor::test;

namespace {

// Returns the text of the widget that Child finds for the given numeric id. It serves both the
// index edits and the result fields.
QString Text(QWidget& parent, int id) {
    return Child(parent, id)->text();
}

// This is half a unit in the seventh decimal, the last place of quoted moduli such as 58.7241284.
// A result that rounds to the quoted value passes.
constexpr double kQuotedModulusTol = 0.5e-7;

// These are the six index edits in the order H1 K1 L1 H2 K2 L2. The zero-row test focuses the
// first entry for the first row and the fourth for the second. AngleIndices, TypeIndices and every
// data row rely on this order.
const int kAngleIndexIds[6] = {1117, 1104, 1105, 1118, 1106, 1107};
// The result fields in the order angle, H, K, L, which matches the results column of the data
// rows.
const int kAngleResultIds[4] = {1194, 1121, 1112, 1113};

QStringList AngleIndices(QDialog& d) {
    QStringList out;
    for (int id : kAngleIndexIds)
        out << Text(d, id);
    return out;
}

QStringList AngleResults(QDialog& d) {
    QStringList out;
    for (int id : kAngleResultIds)
        out << Text(d, id);
    return out;
}

// indices needs at least six entries. setText writes each text directly, without key clicks.
void TypeIndices(QDialog& d, const QStringList& indices) {
    for (int i = 0; i < 6; ++i)
        Child(d, kAngleIndexIds[i])->setText(indices[i]);
}

// The label is found by object name, not by id. Its text tells whether the program's crystal or a
// cubic default is used.
QString StructureLabel(QDialog& d) {
    return d.findChild<QLabel*>(QStringLiteral("structureLabel"))->text();
}

// Replaces the text of an edit as typing does: the edit reports every change.
void Retype(QLineEdit* edit, const QString& text) {
    // Selecting everything and deleting it empties the edit first. The clicked keys then build the
    // new text from nothing instead of being added to the old one.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

} // namespace

class CalculatorsTest : public QObject {
    Q_OBJECT
private slots:
    // The expected direction is the cross product of the two rows, scaled so its largest component
    // has magnitude 1. For example (1 0 0)×(1 1 0) = (0 0 1), and (1 1 1)×(1 -1 0) = (1 1 -2) is
    // shown as 0.5 0.5 -1.
    void angleWithoutCrystal_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("shown");   // the indices written back
        QTest::addColumn<QStringList>("results"); // angle, H, K, L
        QTest::newRow("100 and 110")
            << QStringList{"1", "0", "0", "1", "1", "0"}
            << QStringList{"1", "0", "0", "1", "1", "0"} << QStringList{"45", "0", "0", "1"};
        QTest::newRow("111 and 1-10")
            << QStringList{"1", "1", "1", "1", "-1", "0"}
            << QStringList{"1", "1", "1", "1", "-1", "0"} << QStringList{"90", "0.5", "0.5", "-1"};
        // Each text reads as atof would: leading blanks are skipped and the number ends at the
        // first other character. So " 1.50x" gives 1.5, "" and "abc" give 0, and "-0" is written
        // back as 0. The rows (1.5 0 0) and (0 2 0) are perpendicular, and their cross product (0
        // 0 3) scales to (0 0 1).
        QTest::newRow("read as atof")
            << QStringList{" 1.50x", "", "0", "abc", "2", "-0"}
            << QStringList{"1.5", "0", "0", "0", "2", "0"} << QStringList{"90", "0", "0", "1"};
    }
    void angleWithoutCrystal() {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, results);
        StartedApp s;
        QStringList opened, after;
        QString label;
        // Everything is read inside the fill callback while the dialog is open, then compared
        // after the command returns. reject() ends the dialog so the command can return.
        s.dialogs.fill = [&](QDialog& d) {
            opened = AngleIndices(d);
            TypeIndices(d, typed);
            Child<QPushButton>(d, 1195)->click();
            after = AngleResults(d);
            label = StructureLabel(d);
            QCOMPARE(AngleIndices(d), shown);
            d.reject();
        };
        s.frame->Action(ID_ANGLE_PLANES)->trigger();
        QCOMPARE(s.dialogs.titles, QStringList{QStringLiteral("Angle between two lattice planes")});
        // Without a crystal the dialog opens on the planes (0 0 1) and (1 0 0).
        QCOMPARE(opened, (QStringList{"0", "0", "1", "1", "0", "0"}));
        QCOMPARE(after, results);
        QCOMPARE(label, QStringLiteral("For Cubic Structure (e.g. Si)    "));
        QVERIFY(s.messages.messages.empty());
    }

    void angleRefusesARowOfZeros_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        // Only one message appears even when both rows are zero, because the first row is checked
        // first and is the one named.
        QTest::newRow("both rows zero: the first is named")
            << QStringList{"0", "0", "0", "0", "0", "0"}
            << QStringLiteral("(H1 K1 L1) must not be (000) !") << 1117;
        // "0.0" and "x" both read as 0, so the second row counts as all zero.
        QTest::newRow("second row zero")
            << QStringList{"1", "1", "0", "0", "0.0", "x"}
            << QStringLiteral("(H2 K2 L2) must not be (000) !") << 1118;
    }
    void angleRefusesARowOfZeros() {
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(int, focus);
        StartedApp s;
        QStringList results;
        QString focused;
        s.dialogs.fill = [&](QDialog& d) {
            // A result of an earlier calculation is cleared.
            Child<QPushButton>(d, 1195)->click();
            QCOMPARE(Text(d, 1194), QStringLiteral("90"));
            TypeIndices(d, typed);
            Child<QPushButton>(d, 1195)->click();
            results = AngleResults(d);
            // The focus is read only when some widget has it. With no focus the name stays empty
            // and the comparison fails instead of dereferencing null.
            if (d.focusWidget())
                focused = d.focusWidget()->objectName();
            QVERIFY(d.isVisible());
            d.reject();
        };
        // OnCommand reaches the same dialog as the menu action used in the previous test.
        s.frame->OnCommand(ID_ANGLE_PLANES);
        // Exactly one message, with no icon and the application name as its caption.
        QCOMPARE(s.messages.messages.size(), std::size_t(1));
        QCOMPARE(s.messages.messages[0],
                 MakeMessage(message.toStdString(), MsgIcon::None, "Xelmor"));
        QCOMPARE(results, (QStringList{"", "", "", ""}));
        // The focused edit is the first index edit of the refused row, named "id" followed by its
        // number.
        QCOMPARE(focused, QStringLiteral("id%1").arg(focus));
    }

    void angleOfTheCurrentCrystalAndEnterCalculates() {
        StartedApp s;
        SetUpSilicon(s.Params());
        // The two planes come from the parameter set. m_H m_K m_L fill the first row and m_h m_k
        // m_l the second, as the opened indices confirm.
        s.Params().m_H = 1, s.Params().m_K = 1, s.Params().m_L = 1;
        s.Params().m_h = 1, s.Params().m_k = -1, s.Params().m_l = 0;
        QStringList opened, results;
        QString label;
        s.dialogs.fill = [&](QDialog& d) {
            opened = AngleIndices(d);
            // Enter in an index edit presses "Calculate", not a step button.
            QLineEdit* l2 = Child(d, 1107);
            l2->setFocus();
            // Return goes to the focused last index edit. The results, 90 degrees and (0.5 0.5 -1)
            // for (1 1 1) and (1 -1 0), show that a calculation ran.
            QTest::keyClick(l2, Qt::Key_Return);
            results = AngleResults(d);
            label = StructureLabel(d);
            d.reject();
        };
        s.frame->OnCommand(ID_ANGLE_PLANES);
        QCOMPARE(opened, (QStringList{"1", "1", "1", "1", "-1", "0"}));
        QCOMPARE(results, (QStringList{"90", "0.5", "0.5", "-1"}));
        QCOMPARE(label, QStringLiteral("For current structure"));
        QVERIFY(s.messages.messages.empty());
    }

    void unitConverterIsModelessAndConvertsWhileTyping() {
        StartedApp s;
        // The frame holds one converter that exists before the command runs. The command only
        // shows it, which is why it starts hidden.
        CDlgUnitConvert* dlg = s.frame->UnitConverter();
        QVERIFY(dlg);
        QVERIFY(!dlg->isVisible());
        s.frame->Action(ID_UNIT_CONVERSION)->trigger();
        QVERIFY(dlg->isVisible());
        QVERIFY(s.dialogs.titles.isEmpty()); // not run as a modal dialog
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Unit Converter"));

        // One degree and one Angstrom to start with; degree and wavelength are writable.
        const int angleIds[3] = {1190, 1104, 1105};
        auto angles = [&] {
            return QStringList{Text(*dlg, 1190), Text(*dlg, 1104), Text(*dlg, 1105)};
        };
        // One degree is 3600 arc seconds and 0.01745329252 radians. The third edit shows the
        // radians times a million, 17453.29251994.
        QCOMPARE(angles(), (QStringList{"3600", "1", "17453.29251994"}));
        QCOMPARE(Text(*dlg, 1106), QStringLiteral("1"));
        // The energy edit holds 12.3984244 divided by the wavelength. So 1 Angstrom gives
        // 12.3984244 and 1.54056 gives 8.04799839.
        QCOMPARE(Text(*dlg, 1107), QStringLiteral("12.3984244"));
        auto writable = [&] {
            QList<bool> w;
            for (int id : {1190, 1104, 1105, 1106, 1107})
                w << !Child(*dlg, id)->isReadOnly();
            return w;
        };
        // In each of the two groups, only the edit whose unit button is checked accepts typing.
        // The others are read-only outputs.
        QCOMPARE(writable(), (QList<bool>{false, true, false, true, false}));

        // The arc-second button makes its edit the writable one and converts nothing.
        Child<QRadioButton>(*dlg, 1188)->click();
        QCOMPARE(writable(), (QList<bool>{true, false, false, true, false}));
        QCOMPARE(angles(), (QStringList{"3600", "1", "17453.29251994"}));
        Retype(Child(*dlg, 1190), QStringLiteral("1800"));
        // Halving the arc seconds halves the other two values: 1800 gives 0.5 degrees and
        // 8726.64625997.
        QCOMPARE(angles(), (QStringList{"1800", "0.5", "8726.64625997"}));
        Retype(Child(*dlg, 1190), QStringLiteral("3600"));
        QCOMPARE(angles(), (QStringList{"3600", "1", "17453.29251994"}));
        // A write into a read-only edit does not feed back.
        Child(*dlg, angleIds[1])->setText(QStringLiteral("7"));
        QCOMPARE(angles(), (QStringList{"3600", "7", "17453.29251994"}));

        // This button makes the third angle edit the source. Typing its starting value back gives
        // exactly one degree and 3600 arc seconds.
        Child<QRadioButton>(*dlg, 1173)->click();
        Retype(Child(*dlg, 1105), QStringLiteral("17453.29251994"));
        QCOMPARE(angles(), (QStringList{"3600", "1", "17453.29251994"}));
        Retype(Child(*dlg, 1105), QStringLiteral("abc"));
        // A text that is no number reads as 0. The other two angle edits show 0, and the typed
        // text stays as it is.
        QCOMPARE(angles(), (QStringList{"0", "0", "abc"}));

        Retype(Child(*dlg, 1106), QStringLiteral("1.54056"));
        QCOMPARE(Text(*dlg, 1107), QStringLiteral("8.04799839"));
        // For both zero and a negative wavelength the energy edit is emptied.
        Retype(Child(*dlg, 1106), QStringLiteral("0"));
        QCOMPARE(Text(*dlg, 1107), QString());
        Retype(Child(*dlg, 1106), QStringLiteral("-1"));
        QCOMPARE(Text(*dlg, 1107), QString());

        Child<QRadioButton>(*dlg, 1175)->click();
        // The groups are independent. Choosing energy moves writability from 1106 to 1107 and
        // leaves the third angle edit writable as chosen with 1173.
        QCOMPARE(writable(), (QList<bool>{false, false, true, false, true}));
        Retype(Child(*dlg, 1107), QStringLiteral("12.3984244"));
        QCOMPARE(Text(*dlg, 1106), QStringLiteral("1"));
        // An empty energy empties the wavelength in turn.
        Retype(Child(*dlg, 1107), QString());
        QCOMPARE(Text(*dlg, 1106), QString());

        // Closing hides it; shown again it keeps its fields and choices.
        Retype(Child(*dlg, 1107), QStringLiteral("8.04799839"));
        dlg->close();
        QVERIFY(!dlg->isVisible());
        s.frame->OnCommand(ID_UNIT_CONVERSION);
        QVERIFY(dlg->isVisible());
        // The frame returns the same object after a close, which is how the fields and unit
        // choices survive.
        QCOMPARE(s.frame->UnitConverter(), dlg);
        QCOMPARE(Text(*dlg, 1106), QStringLiteral("1.54056"));
        QCOMPARE(angles(), (QStringList{"0", "0", "abc"}));
        QCOMPARE(writable(), (QList<bool>{false, false, true, false, true}));
        QVERIFY(s.messages.messages.empty());
    }

    // A unit checked by a program or a screen reader makes its edit the writable one, as a
    // click does.
    void unitConverterActsOnTheUnitsState() {
        // The dialog is built directly, without the frame, so only its own reaction to the unit
        // buttons is tested.
        CDlgUnitConvert dlg(1, 0);
        dlg.show();
        auto writable = [&] {
            QList<bool> w;
            for (int id : {1190, 1104, 1105, 1106, 1107})
                w << !Child(dlg, id)->isReadOnly();
            return w;
        };
        QCOMPARE(writable(), (QList<bool>{false, true, false, true, false}));
        AccessibleToggle(Child<QRadioButton>(dlg, 1188));
        QCOMPARE(writable(), (QList<bool>{true, false, false, true, false}));
        // setChecked changes the state without any click, and the energy edit still becomes the
        // writable one.
        Child<QRadioButton>(dlg, 1175)->setChecked(true);
        QCOMPARE(writable(), (QList<bool>{true, false, false, false, true}));
        // Checking the wavelength button gives writability back to 1106. The edits follow the
        // checked state whichever button of the pair changes it.
        AccessibleToggle(Child<QRadioButton>(dlg, 1174));
        QCOMPARE(writable(), (QList<bool>{true, false, false, true, false}));
    }

    // d is the cell edge 5.431 divided by sqrt(h²+k²+l²). For example 5.431/sqrt(3) = 3.13558931,
    // 5.431/sqrt(11) = 1.63750811 and 5.431/sqrt(8) = 1.92014846.
    void structureFactorOfSilicon_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("read"); // the index edits after Calculate
        QTest::addColumn<double>("absF");
        QTest::addColumn<QStringList>("shown"); // phase, d
        QTest::newRow("1 1 1") << QStringList{"1", "1", "1"} << QStringList{"1", "1", "1"}
                               << 58.7241284 << QStringList{"315", "3.13558931"};
        // Reversing all indices keeps the modulus and turns the phase from 315 to 45 degrees, its
        // negative modulo 360.
        QTest::newRow("-1 -1 -1") << QStringList{"-1", "-1", "-1"} << QStringList{"-1", "-1", "-1"}
                                  << 58.7241284 << QStringList{"45", "3.13558931"};
        QTest::newRow("1 3 1") << QStringList{"1", "3", "1"} << QStringList{"1", "3", "1"}
                               << 46.1431495 << QStringList{"45", "1.63750811"};
        // The phase prints as 360 and is shown as 0.
        QTest::newRow("2 2 0") << QStringList{"2", "2", "0"} << QStringList{"2", "2", "0"}
                               << 69.3241581 << QStringList{"0", "1.92014846"};
        // h = 2.7 is read as 2 and the edit rewritten.
        QTest::newRow("2.7 0 0") << QStringList{"2.7", "0", "0"} << QStringList{"2", "0", "0"}
                                 << 0.0 << QStringList{"0", "2.7155"};
        // -1.9 is cut toward zero to -1, " 1abc" reads as 1 and "x" as 0. The plane (-1 1 0) has d
        // = 5.431/sqrt(2) = 3.84029693.
        QTest::newRow("cut toward zero, text")
            << QStringList{"-1.9", " 1abc", "x"} << QStringList{"-1", "1", "0"} << 0.0
            << QStringList{"0", "3.84029693"};
        // Indices are clamped to ±1000, so "5000" becomes 1000 and "-1e9" becomes -1000. Then d =
        // 5.431/sqrt(2000000) = 0.0038403.
        QTest::newRow("clamped") << QStringList{"5000", "-1e9", "0"}
                                 << QStringList{"1000", "-1000", "0"} << 9.97656
                                 << QStringList{"0", "0.0038403"};
        // (0 0 0) has no plane spacing, so d is shown as N/A.
        QTest::newRow("0 0 0") << QStringList{"0", "0", "0"} << QStringList{"0", "0", "0"}
                               << 111.99248 << QStringList{"0", "N/A"};
    }
    void structureFactorOfSilicon() {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, read);
        QFETCH(double, absF);
        QFETCH(QStringList, shown);
        StartedApp s;
        // Clears messages recorded before the dialog runs, so the final check sees only this
        // dialog's messages.
        s.messages.Clear();
        SetUpSilicon(s.Params());
        QStringList opened, openResults, after, results;
        s.dialogs.fill = [&](QDialog& d) {
            opened = QStringList{Text(d, 1117), Text(d, 1104), Text(d, 1105)};
            openResults = QStringList{Text(d, 1192), Text(d, 1129), Text(d, 1193)};
            Child(d, 1117)->setText(typed[0]);
            Child(d, 1104)->setText(typed[1]);
            Child(d, 1105)->setText(typed[2]);
            Child<QPushButton>(d, 1165)->click();
            // The index edits are read back after Calculate, because the calculation rewrites them
            // with the integers it used.
            after = QStringList{Text(d, 1117), Text(d, 1104), Text(d, 1105)};
            results = QStringList{Text(d, 1192), Text(d, 1129), Text(d, 1193)};
            Child<QPushButton>(d, 2)->click();
        };
        s.frame->Action(ID_STRUCTURE_FACTOR)->trigger();
        QCOMPARE(s.dialogs.titles, QStringList{QStringLiteral("Structure Factor (Approximately)")});
        // It opens on (0 0 0), calculated.
        QCOMPARE(opened, (QStringList{"0", "0", "0"}));
        QCOMPARE(openResults, (QStringList{"111.99248", "0", "N/A"}));
        QCOMPARE(after, read);
        // The reference moduli are quoted to 9 significant digits; the text carries 8 decimals.
        QVERIFY2(std::fabs(results[0].toDouble() - absF) < kQuotedModulusTol,
                 qPrintable(results[0]));
        QCOMPARE(results.mid(1), shown);
        QVERIFY(s.messages.messages.empty());
    }

    void structureFactorWithoutCrystalAndItsStepButtons() {
        StartedApp s;
        QStringList results, stepped;
        s.dialogs.fill = [&](QDialog& d) {
            // The step buttons step by one and do not calculate.
            Child<QPushButton>(d, 1130)->click();
            Child<QPushButton>(d, 1132)->click();
            Child<QPushButton>(d, 1135)->click();
            stepped = QStringList{Text(d, 1117), Text(d, 1104), Text(d, 1105), Text(d, 1193)};
            Child<QPushButton>(d, 1165)->click();
            results = QStringList{Text(d, 1192), Text(d, 1129), Text(d, 1193)};
            d.reject();
        };
        s.frame->OnCommand(ID_STRUCTURE_FACTOR);
        QCOMPARE(stepped, (QStringList{"1", "1", "-1", "N/A"}));
        // The unit basis: d of (1 1 -1) is 1 / sqrt(3).
        QCOMPARE(results, (QStringList{"0", "0", "0.57735027"}));
    }
};

QTEST_MAIN(CalculatorsTest)
#include "calculators_test.moc"
