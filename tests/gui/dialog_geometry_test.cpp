// The diffraction geometry dialog (its checks in order, the proposed horizontal orientation),
// the rotation-sequence dialog and the film help, as the panel's buttons run them.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "tests/gui/test_doubles.h"
#include "tests/gui/test_files.h"
#include "xelmor/core/params.h"
#include "xelmor/dialogs/dialog_pictures.h"
#include "xelmor/dialogs/dlg_diff_set.h"
#include "xelmor/dialogs/dlg_help_cryst_rot.h"
#include "xelmor/dialogs/first_pattern.h"
#include "xelmor/files/settings_values.h"

using namespace xelmor;

namespace {

// Looks up an edit by object name; findChild returns null when no child has that name, so the
// callers that dereference the result depend on the id existing in the dialog.
QLineEdit* Edit(QWidget& d, const QString& id) {
    return d.findChild<QLineEdit*>(id);
}

// Clicks a button found by object name. On a miss, QVERIFY2 marks the test failed and returns from
// this helper only, not from the calling test.
void Press(QWidget& d, const char* id) {
    QAbstractButton* b = d.findChild<QAbstractButton*>(QLatin1String(id));
    QVERIFY2(b, id);
    // A radio button takes clicks on its indicator and text only, not on the whole row.
    const QPoint at = qobject_cast<QRadioButton*>(b) ? QPoint(6, b->height() / 2) : QPoint();
    // A null QPoint makes QTest click the centre of the widget. For a radio button the point is 6
    // pixels in from the left and halfway down, which lands on the indicator.
    QTest::mouseClick(b, Qt::LeftButton, {}, at);
}

// Gives the object name of the widget holding application focus, or an empty string when nothing
// has focus. A table row with an empty focus column therefore compares equal to it.
QString FocusId() {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// The dialog on a cubic crystal (the unit basis) with the defaults of a new crystal.
GeometryValues Defaults() {
    GeometryValues v;
    // The edit for D shows this value as "50" and each of the three max edits shows "16", the same
    // as a new crystal opened through RunGeometryDialog.
    v.D = 50;
    v.Hmax = v.Kmax = v.Lmax = 16;
    return v;
}

// "id=text" pairs typed into the dialog's edits.
void Type(QWidget& d, const QStringList& typed) {
    for (const QString& t : typed) {
        // Splits at the first '=', so the text may itself hold one. For example, "id1070=50 mm"
        // gives the id "id1070" and the text "50 mm".
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        QLineEdit* e = Edit(d, t.left(eq));
        QVERIFY2(e, qPrintable(t));
        // setText puts the text in place without key presses, so only the checks the dialog runs
        // on OK judge it.
        e->setText(t.mid(eq + 1));
    }
}

// Builds the exact question OK asks when h, k, l are not perpendicular to the surface plane, with
// the proposed indices filled in for %1, %2 and %3.
QString Proposal(const char* h, const char* k, const char* l) {
    return QStringLiteral("The horizontal orientation is not perpendicular to the Surface\n"
                          "Plane (HKL). Xelmor provides you a correct one:\n\n    h = %1     "
                          "k = %2     l = %3\n\nDo you accept it?")
        .arg(QLatin1String(h), QLatin1String(k), QLatin1String(l));
}

// The ways a radio button gets checked: the mouse, a program, a screen reader.
enum Way { kMouse, kSetChecked, kAccessible };

// Checks a radio button in the given way. The accessible path goes through test::AccessibleToggle
// and not through mouse or program calls.
void Check(QWidget& d, const char* id, int way) {
    auto* b = d.findChild<QRadioButton*>(QLatin1String(id));
    QVERIFY2(b, id);
    switch (way) {
    case kMouse:
        Press(d, id);
        break;
    case kSetChecked:
        b->setChecked(true);
        break;
    case kAccessible:
        test::AccessibleToggle(b);
        break;
    }
}

// Gives each data-driven test one row per way, so it runs three times.
void AddWays() {
    QTest::addColumn<int>("way");
    QTest::newRow("mouse") << int(kMouse);
    QTest::newRow("setChecked") << int(kSetChecked);
    QTest::newRow("accessible Toggle") << int(kAccessible);
}

// Reads the h, k, l edits of the horizontal orientation in that order, as the Values().h, .k and
// .l checks in correctionProposal confirm.
QStringList Horizontal(QWidget& d) {
    return {Edit(d, "id1115")->text(), Edit(d, "id1116")->text(), Edit(d, "id1124")->text()};
}

} // namespace

class DialogGeometryTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives what is typed, the single message expected on OK (empty means OK accepts with
    // no message) and the id of the edit that should then hold focus.
    void checksInOrder_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<QString>("focus");
        // The same text serves every out-of-range index, whether surface or horizontal, so the
        // rows tell those cases apart by focus alone.
        const QString index = QStringLiteral("Index must be between -999 and 999");
        // D = 0.0005 is refused while D = 0.001 passes, so the lowest accepted imaging distance
        // lies between the two.
        QTest::newRow("D 0.0005") << QStringList{"id1070=0.0005"} << "Invalid imaging distance!"
                                  << "id1070";
        QTest::newRow("D 0.001") << QStringList{"id1070=0.001"} << QString() << QString();
        QTest::newRow("D no number") << QStringList{"id1070=50 mm"} << "Enter a number."
                                     << "id1070";
        // The framework's exchange of the ranges comes before the distance check.
        QTest::newRow("range before distance")
            << QStringList{"id1070=0", "id1107=1000"} << "Enter an integer between 0 and 999."
            << "id1107";
        QTest::newRow("range no integer") << QStringList{"id1108=2.5"} << "Enter an integer."
                                          << "id1108";
        QTest::newRow("range negative")
            << QStringList{"id1106=-1"} << "Enter an integer between 0 and 999."
            << "id1106";
        // H = 1000 is refused and H = -999 accepted, so the index range is -999 to 999 inclusive.
        QTest::newRow("H 1000") << QStringList{"id1117=1000"} << index << "id1117";
        // The horizontal (0, 1, 0) is typed with H so that the row ends in acceptance and is not
        // stopped by the perpendicularity question.
        QTest::newRow("H -999") << QStringList{"id1117=-999", "id1115=0", "id1116=1"} << QString()
                                << QString();
        // Both l = -1000 and K = 2000 are out of range, yet focus goes to the K edit (id1104). The
        // surface indices are therefore read before the horizontal ones, and only the first
        // failure is reported.
        QTest::newRow("l first out of bounds: read in order")
            << QStringList{"id1124=-1000", "id1104=2000"} << index << "id1104";
        // "1e4" parses as the number 10000, so it fails the index range rather than the number
        // check.
        QTest::newRow("l 1e4") << QStringList{"id1124=1e4"} << index << "id1124";
        // Both HKL and hkl are zero here, yet only the HKL message appears, and focus goes to the
        // H edit (id1117) even though that edit was not typed in.
        QTest::newRow("HKL zero") << QStringList{"id1105=0", "id1115=0", "id1116=0", "id1124=0"}
                                  << "At least one of the HKL indexes should be nonzero!"
                                  << "id1117";
        QTest::newRow("hkl zero") << QStringList{"id1115=0"}
                                  << "At least one of the hkl indexes should be nonzero!"
                                  << "id1115";
        QTest::newRow("max zero") << QStringList{"id1106=0", "id1107=0", "id1108=0"}
                                  << "At least one of the max indexes should be nonzero!"
                                  << "id1106";
        // A single nonzero max index is enough for OK to accept.
        QTest::newRow("max 0 0 1")
            << QStringList{"id1106=0", "id1107=0", "id1108=1"} << QString() << QString();
    }
    // On a refused OK, exactly one exclamation message must appear, focus must move to the
    // offending edit, and the dialog must stay open with the Rejected result it had before OK.
    void checksInOrder() {
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        test::MessageRecorder messages;
        CDlgDiffSet d(Defaults(), ReciprocalBasis{});
        d.show();
        // Waiting for activation is needed because QApplication::focusWidget is null while the
        // window is inactive, which would make the focus comparison meaningless.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        Type(d, typed);
        Press(d, "id1");
        if (message.isEmpty()) {
            QVERIFY2(messages.messages.empty(), qPrintable(messages.Texts().join('|')));
            QCOMPARE(d.result(), int(QDialog::Accepted));
            return;
        }
        QCOMPARE(messages.Texts(), QStringList({message}));
        QCOMPARE(messages.messages[0].icon, MsgIcon::Exclamation);
        QCOMPARE(FocusId(), focus);
        QVERIFY(d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    // On the unit basis the proposals are perpendicular to the surface: (1,1,0)·(0,0,1) = 0, and
    // (1,-1,0)·(1,1,1) = 1 - 1 + 0 = 0.
    void correctionProposal_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("written"); // the edits after Yes
        QTest::newRow("(001) and (111)") << QStringList{"id1115=1", "id1116=1", "id1124=1"}
                                         << Proposal("1", "1", "0") << QStringList{"1", "1", "0"};
        QTest::newRow("(111) and (100)") << QStringList{"id1117=1", "id1104=1", "id1105=1"}
                                         << Proposal("1", "-1", "0") << QStringList{"1", "-1", "0"};
    }
    // One OK press is answered No, which changes nothing; a second is answered Yes, which writes
    // the proposal into the edits and keeps the dialog open; a third OK then passes with no
    // question.
    void correctionProposal() {
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QStringList, written);
        test::MessageRecorder messages;
        CDlgDiffSet d(Defaults(), ReciprocalBasis{});
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        Type(d, typed);
        const QStringList before = Horizontal(d);

        // Queues the answer the recorder gives to the next question.
        messages.answers = {MsgAnswer::No};
        Press(d, "id1");
        QCOMPARE(messages.Texts(), QStringList({message}));
        QCOMPARE(messages.messages[0].icon, MsgIcon::Question);
        QCOMPARE(messages.messages[0].buttons, MsgButtons::YesNo);
        QCOMPARE(Horizontal(d), before);
        QVERIFY(d.isVisible());

        messages.Clear();
        messages.answers = {MsgAnswer::Yes};
        Press(d, "id1");
        QCOMPARE(messages.Texts(), QStringList({message}));
        QCOMPARE(Horizontal(d), written);
        QVERIFY(d.isVisible()); // the next OK checks again

        messages.Clear();
        Press(d, "id1");
        QVERIFY(messages.messages.empty());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // l is compared to 0.0 directly because both rows propose l = 0.
        QCOMPARE(d.Values().h, written[0].toDouble());
        QCOMPARE(d.Values().k, written[1].toDouble());
        QCOMPARE(d.Values().l, 0.0);
    }

    void correctionThatCannotBeMadeIsDead() {
        // A cell of very unequal edges: the index that is solved for comes out negligible, and
        // the completion (h = 1) leaves the direction measurably off the perpendicular.
        test::MessageRecorder messages;
        // These cell parameters give a reciprocal basis far from cubic, which is what keeps the
        // solved index negligible.
        CDlgDiffSet d(Defaults(), ReciprocalBasisFromCell(1000, 0.1, 1, 90, 90, 90));
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        Type(d, {"id1104=1", "id1105=10", "id1115=0", "id1116=1", "id1124=5e-10"});
        // Focus is moved away first, so the later check proves that the dialog itself put focus on
        // the h edit.
        Edit(d, "id1070")->setFocus();
        Press(d, "id1");
        // This case gives a single message with no question, and the dialog stays open.
        QCOMPARE(messages.Texts(),
                 QStringList({"The horizontal orientation is not perpendicular to the surface "
                              "plane. Dead!"}));
        QCOMPARE(FocusId(), QStringLiteral("id1115"));
        QVERIFY(d.isVisible());
    }

    // With m_bGeometrySet at 0 the dialog opens with the values of a new crystal. Accepting it
    // stores the geometry, flags it as set and puts m_Isat back at -1.
    void newCrystalGetsItsRangesAndTheGeometryIsStored() {
        test::MessageRecorder messages;
        CParameterSet p;
        p.m_a = p.m_b = p.m_c = 5.4309;
        p.m_alpha = p.m_beta = p.m_gamma = 90;
        p.m_D = 500;
        p.m_bGeometrySet = 0;
        p.m_Isat = 3.0;
        test::DialogScript script([](QDialog& d) {
            // m_D = 500 is shown as "50", and the typed 35.5 comes back as m_D = 355. The
            // parameter is therefore ten times the edit's value.
            QCOMPARE(Edit(d, "id1070")->text(), QStringLiteral("50"));
            QCOMPARE(Edit(d, "id1106")->text(), QStringLiteral("16"));
            QCOMPARE(Edit(d, "id1107")->text(), QStringLiteral("16"));
            QCOMPARE(Edit(d, "id1108")->text(), QStringLiteral("16"));
            QCOMPARE((QStringList{Edit(d, "id1117")->text(), Edit(d, "id1104")->text(),
                                  Edit(d, "id1105")->text()}),
                     QStringList({"0", "0", "1"}));
            QCOMPARE(Horizontal(d), QStringList({"1", "0", "0"}));
            QVERIFY(d.findChild<QRadioButton*>(QStringLiteral("id1110"))->isChecked());
            // id1111 selects back reflection, which is stored as m_TransOrBack = 1.
            Press(d, "id1111");
            Edit(d, "id1070")->setText(QStringLiteral("35.5"));
            // K = 0.5 is accepted, so the index edits take non-integers within the range.
            Edit(d, "id1104")->setText(QStringLiteral("0.5"));
            Press(d, "id1");
        });
        // RunGeometryDialog returns true only when OK closes the dialog. Any recorded messages are
        // joined into the failure text.
        QVERIFY2(RunGeometryDialog(nullptr, p), qPrintable(messages.Texts().join('|')));
        QVERIFY(messages.messages.empty());
        QCOMPARE(p.m_TransOrBack, 1);
        QCOMPARE(p.m_D, 355.0);
        QCOMPARE(p.m_K, 0.5);
        QCOMPARE(p.m_L, 1.0);
        QCOMPARE(p.m_h, 1.0);
        QCOMPARE(p.m_Hmax, 16);
        QCOMPARE(p.m_bGeometrySet, 1);
        QCOMPARE(p.m_Isat, -1.0);
    }

    // A set geometry is shown as stored, and Cancel returns false without touching m_Isat, unlike
    // the reset OK performs.
    void setGeometryIsShownAndCancelKeepsIt() {
        CParameterSet p;
        test::SetUpSilicon(p);
        p.m_h = 1.23456789012, p.m_k = -2;
        p.m_Isat = 7.0;
        test::DialogScript script([](QDialog& d) {
            // 1.23456789012 is shown as "1.2345678901", with ten digits after the point.
            QCOMPARE(Horizontal(d), QStringList({"1.2345678901", "-2", "0"}));
            QCOMPARE(Edit(d, "id1106")->text(), QStringLiteral("4"));
            Press(d, "id2");
        });
        QVERIFY(!RunGeometryDialog(nullptr, p));
        QCOMPARE(p.m_Isat, 7.0);
    }

    // The step buttons work on a dialog that is never shown.
    void stepButtonsMoveToTheNextInteger() {
        CDlgDiffSet d(Defaults(), ReciprocalBasis{});
        Edit(d, "id1117")->setText(QStringLiteral("2.5"));
        // Plus on 2.5 gives 3, the next integer up, not 3.5.
        Press(d, "id1117plus");
        QCOMPARE(Edit(d, "id1117")->text(), QStringLiteral("3"));
        Edit(d, "id1124")->setText(QStringLiteral("-999"));
        // Minus on -999 stays at -999, the lower bound of the index range.
        Press(d, "id1124minus");
        QCOMPARE(Edit(d, "id1124")->text(), QStringLiteral("-999"));
        Edit(d, "id1108")->setText(QStringLiteral("0"));
        // Minus on a max of 0 stays at 0; plus then gives 1.
        Press(d, "id1108minus");
        QCOMPARE(Edit(d, "id1108")->text(), QStringLiteral("0"));
        Press(d, "id1108plus");
        QCOMPARE(Edit(d, "id1108")->text(), QStringLiteral("1"));
    }

    // The same script handles both dialogs: the geometry dialog (id316) opens the film help with
    // id1254 and is then rejected, and the help is closed with its OK, its only push button.
    void questionMarkOpensTheFilmHelp() {
        test::DialogScript script([](QDialog& d) {
            if (d.objectName() == QLatin1String("id316")) {
                Press(d, "id1254");
                d.reject();
                return;
            }
            QCOMPARE(d.findChildren<QPushButton*>().size(), 1); // only OK
            Press(d, "id1");
        });
        CParameterSet p;
        test::SetUpSilicon(p);
        QVERIFY(!RunGeometryDialog(nullptr, p));
        // The help opens from within the geometry dialog's script, so the geometry title is
        // recorded first.
        QCOMPARE(script.titles,
                 QStringList({"Diffraction Geometry", "Help for Setting CCD or X-ray Film"}));
    }

    // Every edit must be the buddy of some label, so the label's mnemonic moves focus to it.
    void labelsAreBuddies() {
        CDlgDiffSet d(Defaults(), ReciprocalBasis{});
        QStringList labelled;
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->buddy())
                labelled << l->buddy()->objectName();
        for (const char* id : {"id1070", "id1117", "id1104", "id1105", "id1115", "id1116", "id1124",
                               "id1106", "id1107", "id1108"})
            QVERIFY2(labelled.contains(QLatin1String(id)), id);
    }

    // However the geometry kind is checked, the picture shows it at once and OK takes it.
    void geometryKindActsOnItsState_data() { AddWays(); }
    void geometryKindActsOnItsState() {
        QFETCH(int, way);
        CDlgDiffSet d(Defaults(), ReciprocalBasis{});
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The picture starts in transmission, with BackReflection false.
        auto* picture = d.findChild<CGeometryPicture*>(QStringLiteral("id1112"));
        QVERIFY(picture);
        QVERIFY(!picture->BackReflection());
        test::PaintCounter paints(picture);
        Check(d, "id1111", way);
        QVERIFY(picture->BackReflection());
        // Repainting runs through the event loop, so QTRY_VERIFY waits for the paint count instead
        // of reading it at once.
        QTRY_VERIFY(paints.count > 0);
        // id1110 and id1111 exclude each other, so checking id1110 turns the picture back to
        // transmission.
        Check(d, "id1110", way);
        QVERIFY(!picture->BackReflection());
        Check(d, "id1111", way);
        Press(d, "id1");
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.Values().transOrBack, 1);
    }

    // However a sequence is checked, OK is enabled for one other than the opening one.
    void sequenceActsOnItsState_data() { AddWays(); }
    // The dialog opens on sequence 2, whose button is id1094; OK stays disabled while the checked
    // sequence equals the opening one.
    void sequenceActsOnItsState() {
        QFETCH(int, way);
        CDlgHelpCrystRot d(2, nullptr);
        d.show();
        QPushButton* ok = d.findChild<QPushButton*>(QStringLiteral("id1"));
        QVERIFY(!ok->isEnabled());
        Check(d, "id1098", way);
        QVERIFY(ok->isEnabled());
        Check(d, "id1094", way);
        QVERIFY(!ok->isEnabled());
    }

    // The stored sequence number is the position of the chosen button in the order
    // sequenceButtonsInOrder checks. id1097 (ZXY) is fifth, so it gives 4.
    void sequenceOkOnlyForAnotherSequence() {
        MemorySettingsStore store;
        CParameterSet p;
        p.m_RotCrystSeq = 2;
        test::DialogScript script([](QDialog& d) {
            QPushButton* ok = d.findChild<QPushButton*>(QStringLiteral("id1"));
            QVERIFY(d.findChild<QRadioButton*>(QStringLiteral("id1094"))->isChecked());
            QVERIFY(!ok->isEnabled());
            Press(d, "id1098");
            QVERIFY(ok->isEnabled());
            Press(d, "id1094"); // back to the sequence at opening
            QVERIFY(!ok->isEnabled());
            Press(d, "id1097");
            Press(d, "id1");
        });
        QVERIFY(RunSequenceDialog(nullptr, p, store));
        QCOMPARE(p.m_RotCrystSeq, 4);
        // OK changes only the parameter set; it writes no defaults to the store.
        QCOMPARE(store.Size(), std::size_t{0});
    }

    // id1093 (YZX, position 1) followed by id1100 writes 1 to the stored defaults at once. The
    // dialog stays open, and Cancel afterwards leaves m_RotCrystSeq at 0.
    void sequenceSetAsDefaultWritesAtOnce() {
        MemorySettingsStore store;
        CParameterSet p;
        test::DialogScript script([](QDialog& d) {
            Press(d, "id1093");
            Press(d, "id1100");
            QVERIFY(d.isVisible());
            Press(d, "id2");
        });
        QVERIFY(!RunSequenceDialog(nullptr, p, store));
        QCOMPARE(p.m_RotCrystSeq, 0);
        QCOMPARE(ReadDocumentDefaults(store).rotCrystSeq, 1);
    }

    // Fixes the order and labels of the six sequence buttons; the position in this order is the
    // sequence number stored.
    void sequenceButtonsInOrder() {
        CDlgHelpCrystRot d(0, nullptr);
        const char* ids[] = {"id1099", "id1093", "id1094", "id1095", "id1097", "id1098"};
        const char* names[] = {"YXZ", "YZX", "XYZ", "XZY", "ZXY", "ZYX"};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(d.findChild<QRadioButton*>(QLatin1String(ids[i]))->text(),
                     QLatin1String(names[i]));
        QCOMPARE(d.windowTitle(), QStringLiteral("Help for Crystal Rotation around XYZ axes"));
    }
};

QTEST_MAIN(DialogGeometryTest)
#include "dialog_geometry_test.moc"
