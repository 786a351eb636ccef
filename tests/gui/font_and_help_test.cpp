// The index font dialog (its Reset, the height edit that follows the face, the integer checks of
// OK, and what OK stores and rebuilds) and the two intensity help dialogs.
#include <QtTest>

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

#include "tests/gui/test_doubles.h"
#include "tests/gui/test_files.h"
#include "xelmor/dialogs/calculator_pictures.h"
#include "xelmor/ui/commands.h"
#include "xelmor/view/xelmor_view.h"

using namespace xelmor;
using namespace xelmor::test;

namespace {

// The dialog's seven values: both faces, then the heights and offsets as their edits show them.
QStringList FontDialogValues(QDialog& d) {
    // The two faces go in as their combo box indexes, not their names, so the expected lists below
    // compare numbers such as "2" and "0".
    QStringList out{QString::number(Child<QComboBox>(d, 1176)->currentIndex()),
                    QString::number(Child<QComboBox>(d, 1179)->currentIndex())};
    // This order fixes the positions in the expected lists: with the values set below, "40"
    // (position 2) is the screen height m_FontHeightScreen, "7" (position 5) is the print y offset
    // m_FontYoffsetPrint in 1116, and the last entry is the edit 1113.
    for (int id : {1177, 1178, 1115, 1116, 1113})
        out << Child(d, id)->text();
    return out;
}

// The pixels of a picture that are not white.
int InkedPixels(QWidget& picture) {
    // grab() renders the widget as it paints itself, so every pixel drawn in any colour other than
    // pure white counts, anti-aliased grey included.
    const QImage image = picture.grab().toImage();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ++inked;
    return inked;
}

} // namespace

class FontAndHelpTest : public QObject {
    Q_OBJECT
private slots:
    void resetThenOkStoresOnlyWhatDiffers() {
        StartedApp s;
        CParameterSet& p = s.Params();
        // The three values are chosen to differ from what Reset brings, so after Reset and OK
        // exactly these three must change and be stored.
        p.m_FontNoScreen = 2; // the system font: no height to choose
        p.m_FontHeightScreen = 40;
        p.m_FontYoffsetPrint = 7;
        // As start-up made them: no label font for the system font.
        s.frame->View()->CreateIndexFonts(true, true);
        QVERIFY(!s.frame->View()->m_pScreenFont);
        QVERIFY(s.frame->View()->m_pPrintFont);
        // Messages from start-up are dropped so the final check counts only those of the dialog.
        s.messages.Clear();

        QStringList opened, reset;
        bool heightOpenedEnabled = true, heightAfterReset = false, printEnabled = true;
        // Runs once the dialog is shown: it records the state as opened, presses Reset (1181),
        // records again, then presses OK (1).
        s.dialogs.fill = [&](QDialog& d) {
            opened = FontDialogValues(d);
            heightOpenedEnabled = Child(d, 1177)->isEnabled();
            // The three are joined with OR, so the check below fails if any single print control
            // is enabled.
            printEnabled = Child<QComboBox>(d, 1179)->isEnabled() || Child(d, 1178)->isEnabled() ||
                           Child(d, 1116)->isEnabled();
            Child<QPushButton>(d, 1181)->click();
            reset = FontDialogValues(d);
            heightAfterReset = Child(d, 1177)->isEnabled();
            Child<QPushButton>(d, 1)->click();
        };
        s.frame->Action(ID_INDEX_FONT)->trigger();
        QCOMPARE(s.dialogs.titles, QStringList{QStringLiteral(
                                       "Set Fonts for Spot Indices (Unit: 0.1 mm = 0.28 points)")});
        // Position 2 is 40 and position 5 is 7, the values set above; the rest are what the
        // parameter set already held.
        QCOMPARE(opened, (QStringList{"2", "0", "40", "32", "0", "7", "-10"}));
        QVERIFY(!heightOpenedEnabled);
        QVERIFY(!printEnabled);
        // Reset moves the face 2 to 0, the screen height 40 to 32 and the print y offset 7 to 3;
        // the other four entries are unchanged.
        QCOMPARE(reset, (QStringList{"0", "0", "32", "32", "0", "3", "-10"}));
        QVERIFY(heightAfterReset);

        // Only the three values that differed are taken over and stored.
        QCOMPARE(p.m_FontNoScreen, 0);
        QCOMPARE(p.m_FontHeightScreen, 32);
        QCOMPARE(p.m_FontYoffsetPrint, 3);
        const auto stored = [&](std::string_view name) {
            // The default -12345 marks a key that was never written.
            return s.store.ReadInt(kSettingsSection, name, -12345);
        };
        QCOMPARE(stored(setting::kFontNoScreen), 0);
        QCOMPARE(stored(setting::kFontHeightScreen), 32);
        QCOMPARE(stored(setting::kFontYoffsetPrint), 3);
        // These keys kept their values through Reset and OK, so none of them is written to the
        // store.
        for (std::string_view name : {setting::kFontNoPrint, setting::kFontHeightPrint,
                                      setting::kFontYoffsetScreen, setting::kFontXoffset})
            QCOMPARE(stored(name), -12345);
        // The screen font is rebuilt for the new face.
        QVERIFY(s.frame->View()->m_pScreenFont);
        // All values were integers in range, so OK raised no prompt.
        QVERIFY(s.messages.messages.empty());
    }

    void heightFollowsTheScreenFace() {
        StartedApp s;
        QList<bool> enabled;
        s.dialogs.fill = [&](QDialog& d) {
            auto* face = Child<QComboBox>(d, 1176);
            // The sequence 2, 1, 2, 0 goes into face 2 and out again twice, so both the disabling
            // and the re-enabling of the height edit are checked.
            for (int i : {2, 1, 2, 0}) {
                face->setCurrentIndex(i);
                enabled << Child(d, 1177)->isEnabled();
            }
            d.reject();
        };
        s.frame->OnCommand(ID_INDEX_FONT);
        QCOMPARE(enabled, (QList<bool>{false, true, false, true}));
    }

    void okChecksTheIntegers_data() {
        QTest::addColumn<int>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("prompt"); // empty: accepted
        const QString height = QStringLiteral("Enter an integer between 1 and 1000.");
        const QString offset = QStringLiteral("Enter an integer between -10000 and 10000.");
        const QString integer = QStringLiteral("Enter an integer.");
        QTest::newRow("height") << 1177 << "50" << QString();
        QTest::newRow("height with blanks") << 1177 << " 12 " << QString();
        QTest::newRow("height zero") << 1177 << "0" << height;
        // 2000000000 still parses as an integer but is above 1000, so it gets the range prompt;
        // "3.5" and "" fail the integer check and get the plain prompt.
        QTest::newRow("height huge") << 1177 << "2000000000" << height;
        QTest::newRow("height real") << 1177 << "3.5" << integer;
        QTest::newRow("height empty") << 1177 << "" << integer;
        QTest::newRow("y offset negative") << 1115 << "-25" << QString();
        QTest::newRow("y offset huge") << 1115 << "10001" << offset;
        QTest::newRow("x offset text") << 1113 << "abc" << integer;
        QTest::newRow("x offset lowest") << 1113 << "-10000" << QString();
    }
    void okChecksTheIntegers() {
        QFETCH(int, edit);
        QFETCH(QString, typed);
        QFETCH(QString, prompt);
        StartedApp s;
        s.messages.Clear();
        const IndexFontValues before = IndexFontsOf(s.Params());
        bool stayedOpen = false;
        QString focused;
        s.dialogs.fill = [&](QDialog& d) {
            Child(d, edit)->setText(typed);
            Child<QPushButton>(d, 1)->click();
            // A failed check leaves the dialog open and not accepted, which is how a prompted row
            // is told from an accepted one.
            stayedOpen = d.isVisible() && d.result() != QDialog::Accepted;
            // The focused child is recorded because a failed check must move focus to the edit
            // that held the bad value.
            if (d.focusWidget())
                focused = d.focusWidget()->objectName();
            // Closing the dialog here lets OnCommand return.
            if (stayedOpen)
                d.reject();
        };
        s.frame->OnCommand(ID_INDEX_FONT);
        QCOMPARE(stayedOpen, !prompt.isEmpty());
        if (prompt.isEmpty()) {
            QVERIFY(s.messages.messages.empty());
            // Each accepted row types a value different from the one the parameter set held, so an
            // accepted OK must change the parameters.
            QVERIFY(!(IndexFontsOf(s.Params()) == before));
        } else {
            QCOMPARE(s.messages.messages.size(), std::size_t(1));
            QCOMPARE(s.messages.messages[0],
                     MakeMessage(prompt.toStdString(), MsgIcon::Exclamation, "Xelmor"));
            QCOMPARE(focused, QStringLiteral("id%1").arg(edit));
            QVERIFY(IndexFontsOf(s.Params()) == before);
        }
    }

    void intensityHelpFromThePanelAndTheEquationFromTheMenu() {
        StartedApp s;
        int barInk = 0, equationInk = 0;
        s.dialogs.fill = [&](QDialog& d) {
            if (auto* bar = d.findChild<CIntensityBarPicture*>())
                barInk = InkedPixels(*bar);
            if (auto* equation = d.findChild<CEquationPicture*>())
                equationInk = InkedPixels(*equation);
            d.accept();
        };
        // The panel button 1067 opens the first help dialog and the menu command the second; the
        // expected titles follow that order.
        Child<QPushButton>(*s.bar, 1067)->click();
        s.frame->Action(ID_INTENSITY_MODEL)->trigger();
        QCOMPARE(s.dialogs.titles, (QStringList{QStringLiteral("Help for Adjusting Intensity"),
                                                QStringLiteral("Intensity Calculation Equation")}));
        // Both pictures are drawn.
        QVERIFY(barInk > 1000);
        QVERIFY(equationInk > 1000);
        // Neither changes the parameter set or starts a run.
        QVERIFY(s.doc->Spots().empty());
    }
};

QTEST_MAIN(FontAndHelpTest)
#include "font_and_help_test.moc"
