// The spot-details dialog and the selection of a spot with the left mouse button: the texts
// of the silicon reference spots, the clearing at every run and reset, "&More...", and the
// hit test through real clicks on the view.
#include <QtTest>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTreeWidget>

#include <cmath>
#include <cstdlib>

#include "structfile/number_format.h"
#include "tests/gui/test_doubles.h"
#include "tests/gui/view_points.h"
#include "xelmor/core/spot_details.h"
#include "xelmor/core/spot_pick.h"
#include "xelmor/dialogs/dlg_sel_spot.h"
#include "xelmor/view/xelmor_view.h"

using namespace xelmor;
using namespace xelmor::test;

// Each slot builds its own started program, or for the font test a bare dialog, so no pattern,
// selection or font carries from one test into the next.
class SelSpotTest : public QObject {
    Q_OBJECT
private slots:
    // The 1 -3 1 spot is checked against literal texts. The order-two spot is checked against what
    // the spot-detail helpers give, so for that spot only the layout is pinned and not the
    // numbers.
    void dialogShowsTheSiliconReferenceSpots() {
        StartedApp s;
        s.Simulate();
        CDlgSelSpot* dlg = s.frame->SelSpotDialog();
        QVERIFY(dlg);
        // The frame creates the dialog with the run, but it starts hidden; ShowSpot below fills
        // its controls without needing it on screen.
        QVERIFY(!dlg->isVisible());
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Detailed Information of the Selected Spot"));
        QTreeWidget* list = dlg->Harmonics();
        // Column count and header titles both come from kSpotHarmonicColumns, so a column added
        // there has to appear in the dialog's list.
        QCOMPARE(list->columnCount(), static_cast<int>(kSpotHarmonicColumns.size()));
        for (int c = 0; c < list->columnCount(); ++c)
            QCOMPARE(list->headerItem()->text(c),
                     QString::fromLatin1(kSpotHarmonicColumns[static_cast<std::size_t>(c)].title));

        const std::vector<CDot>& spots = s.doc->Spots();
        // A negative index means no spot with those indices exists; the check stops the test
        // before it indexes the vector with it.
        const int i131 = FindSpot(spots, 1, -3, 1);
        QVERIFY(i131 >= 0);
        // ShowSpot takes the spot by pointer together with the parameter set's m_Isat; the
        // intensity edits are not compared for this spot.
        dlg->ShowSpot(&spots[static_cast<std::size_t>(i131)], s.Params().m_Isat);
        QCOMPARE(dlg->BaseReflection()->text(), QStringLiteral("1 -3 1"));
        QCOMPARE(dlg->BraggAngle()->text(), QStringLiteral("17.5484"));
        // The position is shown at one tenth of the spot's x and y with four decimals; the font
        // test below traces this with negative values.
        QCOMPARE(dlg->Position()->text(), QStringLiteral("x = 11.1111,  y = -33.3333"));
        QCOMPARE(dlg->WavelengthEnergy()->text(), QStringLiteral("0.987455 A  /  12.555944 KeV"));

        // The order-two spot's texts depend on the helpers named below, so the expected base
        // reflection is built with OrderIndicesText at order 2.
        const int i422 = FindOrderTwo211(spots);
        QVERIFY(i422 >= 0);
        const CDot& two = spots[static_cast<std::size_t>(i422)];
        dlg->ShowSpot(&two, s.Params().m_Isat);
        const QString base = QString::fromStdString(OrderIndicesText(two, 2));
        QCOMPARE(dlg->BaseReflection()->text(), base);
        // For this spot the list holds a single row, named like the base reflection and carrying
        // "100%" in its second column.
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(0), base);
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("100%"));
        // Every edit and row as the spot's texts give them.
        const SpotDetails d = MakeSpotDetails(&two, s.Params().m_Isat);
        // Each edit must show exactly the text MakeSpotDetails produces for the same spot and
        // saturation level.
        QCOMPARE(dlg->WavelengthEnergy()->text(), QString::fromStdString(d.wavelengthEnergy));
        QCOMPARE(dlg->AbsoluteIntensity()->text(), QString::fromStdString(d.absoluteIntensity));
        QCOMPARE(dlg->RelativeIntensity()->text(), QString::fromStdString(d.relativeIntensity));
        // d.harmonics[0] holds the first row's texts, one per column, indexed by the list's column
        // count, which the header check above ties to kSpotHarmonicColumns.
        for (int c = 0; c < list->columnCount(); ++c)
            QCOMPARE(list->topLevelItem(0)->text(c),
                     QString::fromStdString(d.harmonics[0][static_cast<std::size_t>(c)]));
    }

    // Every text shows whole at the user's font: no edit scrolls its start out of view, and
    // every column of the list is as wide as its header and values, with no horizontal scroll.
    void textsShowWholeAtTheUsersFont_data() {
        // Two rows, at the application's font and at twice its point size, so the widths must grow
        // with the font and not just fit one size.
        QTest::addColumn<qreal>("scale");
        QTest::newRow("the usual font") << 1.0;
        QTest::newRow("a font twice as large") << 2.0;
    }
    void textsShowWholeAtTheUsersFont() {
        // setFont is application-wide, so the scope guard puts the usual font back even when a
        // failed check returns early, before the next row or test.
        QFETCH(qreal, scale);
        const QFont usual = QApplication::font();
        QFont font = usual;
        font.setPointSizeF(usual.pointSizeF() * scale);
        QApplication::setFont(font);
        const auto restore = qScopeGuard([&] { QApplication::setFont(usual); });
        // A hand-made spot with negative two-digit indices, long coordinates, a seven-digit
        // intensity and three harmonics gives about the widest texts the dialog must hold.
        CDot spot;
        spot.h = -3, spot.k = 11, spot.l = -7;
        spot.x = -521.1314, spot.y = -350.0514;
        spot.lambda = 0.987455, spot.d = 0.4625;
        spot.intensity = 1234567.891;
        spot.harmonics = {{1, 15241.383, 1029012.3}, {2, 2210.5, 150000.0}, {3, 880.25, 55555.591}};
        {
            // The dialog lives in an inner block, so it is destroyed at the larger font, before
            // the guard restores the usual one.
            CDlgSelSpot dlg;
            dlg.ShowSpot(&spot, 1500.0);
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            for (QLineEdit* e :
                 {dlg.BaseReflection(), dlg.BraggAngle(), dlg.Position(), dlg.WavelengthEnergy(),
                  dlg.AbsoluteIntensity(), dlg.RelativeIntensity()}) {
                // The cursor stands after the last character: the first one is still in view.
                QCOMPARE(e->cursorPosition(), e->text().size());
                // A line edit scrolls to keep its cursor visible, so if a text were wider than its
                // edit the pixel at the left edge would map to a later character than 0.
                QVERIFY2(e->cursorPositionAt(QPoint(0, e->height() / 2)) == 0,
                         qPrintable(e->text()));
            }
            // Worked example: x = -521.1314 shows as -52.1131 and y = -350.0514 as -35.0051, one
            // tenth at four decimals.
            QCOMPARE(dlg.Position()->text(), QStringLiteral("x = -52.1131,  y = -35.0051"));
            QTreeWidget* list = dlg.Harmonics();
            QCOMPARE(list->topLevelItemCount(), 3);
            // A maximum of 0 means the columns together fit the viewport, so the list never needs
            // a horizontal scroll.
            QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
            // The width the view itself finds for a column's values (public in the base).
            const QAbstractItemView* view = list;
            // Each column must be at least as wide as both its header's size hint and the view's
            // own hint for its values.
            for (int c = 0; c < list->columnCount(); ++c) {
                QVERIFY2(list->columnWidth(c) >= list->header()->sectionSizeHint(c),
                         qPrintable(list->headerItem()->text(c)));
                QVERIFY2(list->columnWidth(c) >= view->sizeHintForColumn(c),
                         qPrintable(list->headerItem()->text(c)));
            }
        }
    }

    // Both a run and a pattern reset must empty the dialog; the panel's "&More..." button then
    // shows it.
    void runAndResetClearTheDialog_moreShowsIt() {
        StartedApp s;
        s.Simulate();
        CDlgSelSpot* dlg = s.frame->SelSpotDialog();
        // Filling first and verifying a non-empty text ensures cleared() afterwards proves the run
        // or reset emptied it.
        const auto fill = [&] {
            dlg->ShowSpot(&s.doc->Spots().front(), s.Params().m_Isat);
            QVERIFY(!dlg->BaseReflection()->text().isEmpty());
        };
        // cleared() returns false at the first edit that still holds text; only then does it look
        // at the harmonic rows.
        const auto cleared = [&] {
            for (QLineEdit* e :
                 {dlg->BaseReflection(), dlg->BraggAngle(), dlg->Position(),
                  dlg->WavelengthEnergy(), dlg->AbsoluteIntensity(), dlg->RelativeIntensity()})
                if (!e->text().isEmpty())
                    return false;
            return dlg->Harmonics()->topLevelItemCount() == 0;
        };
        fill();
        // The same command as Simulate, so this is a fresh run on the unchanged silicon
        // parameters.
        s.frame->OnCommand(ID_UPDATE_BAR_TO_APP);
        QVERIFY(cleared());
        fill();
        s.doc->ResetPattern();
        QVERIFY(cleared());

        // The button is found by its text with the mnemonic ampersand; if several match, the last
        // one is kept.
        QPushButton* more = nullptr;
        for (QPushButton* b : s.bar->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("&More..."))
                more = b;
        QVERIFY(more);
        QVERIFY(!dlg->isVisible());
        // A plain click on a hidden dialog must show it, with no spot needed.
        more->click();
        QVERIFY(dlg->isVisible());
    }

    // Clicks go through real mouse events on the view, so the view's hit test, the document's
    // selection and both boxes are exercised together.
    void clickSelectsTheSpotUnderThePointer() {
        StartedApp s;
        s.Simulate();
        QVERIFY(QTest::qWaitForWindowExposed(s.frame));
        const int i131 = FindSpot(s.doc->Spots(), 1, -3, 1);
        QVERIFY(i131 >= 0);
        // A selection sets m_nSelSpot to the spot's index in Spots() and fills the panel's two
        // edits and the dialog.
        Click(s, SpotPoint(s, i131));
        QCOMPARE(s.doc->m_nSelSpot, i131);
        QCOMPARE(EditText(s, "id1078"), QStringLiteral("1, -3, 1"));
        // The panel shows the wavelength 0.987455 at four decimals, with a comma-separated
        // reflection instead of the dialog's spaces.
        QCOMPARE(EditText(s, "id1052"), QStringLiteral("0.9875 A"));
        QCOMPARE(s.frame->SelSpotDialog()->BaseReflection()->text(), QStringLiteral("1 -3 1"));

        // An order-two spot is named by that order in both boxes.
        const int i422 = FindOrderTwo211(s.doc->Spots());
        QVERIFY(i422 >= 0);
        const CDot& two = s.doc->Spots()[static_cast<std::size_t>(i422)];
        Click(s, SpotPoint(s, i422));
        QCOMPARE(s.doc->m_nSelSpot, i422);
        QCOMPARE(EditText(s, "id1078"), QString::fromStdString(SpotReflectionText(two)));
        // For an order-two spot the wavelength shown is lambda / 2, formatted at four decimals.
        QCOMPARE(EditText(s, "id1052"),
                 QString::fromStdString(FormatNumber(two.lambda / 2, 4) + " A"));
    }

    // The second click lands on the spot already selected, and must neither repaint nor rewrite
    // anything.
    void clickingTheSelectedSpotAgainChangesNothing() {
        StartedApp s;
        s.Simulate();
        QVERIFY(QTest::qWaitForWindowExposed(s.frame));
        const int i131 = FindSpot(s.doc->Spots(), 1, -3, 1);
        Click(s, SpotPoint(s, i131));
        QCOMPARE(s.doc->m_nSelSpot, i131);
        // Changed boxes and a marker show that nothing is written again.
        s.bar->findChild<QLineEdit*>(QStringLiteral("id1078"))->setText(QStringLiteral("x"));
        s.Params().m_bMajorSpot = 1;
        // Pending paints from the first click and the edits finish before the counter starts, so
        // it counts only what the second click causes.
        QTest::qWait(20);
        // The counter hooks the viewport, where the view paints.
        PaintCounter paints(s.frame->View()->viewport());
        Click(s, SpotPoint(s, i131));
        QTest::qWait(20);
        QCOMPARE(paints.count, 0);
        QCOMPARE(s.doc->m_nSelSpot, i131);
        QCOMPARE(EditText(s, "id1078"), QStringLiteral("x"));
        QCOMPARE(s.Params().m_bMajorSpot, 1);
    }

    // Where two hit rectangles overlap, the click must select spot 0, the strongest, even though
    // spot 1 is also under the pointer.
    void overlappingSpotsSelectTheStronger() {
        StartedApp s;
        s.Simulate();
        QVERIFY(QTest::qWaitForWindowExposed(s.frame));
        // A writable reference: the spot is moved in place, without a run, so only the hit test
        // sees the change.
        std::vector<CDot>& spots = s.doc->Spots();
        QVERIFY(spots.size() >= 2);
        // The second spot moved half a spot width right of the strongest.
        spots[1].x = spots[0].x + s.Params().m_SpotWidth * 0.5;
        spots[1].y = spots[0].y;
        const CParameterSet& p = s.Params();
        const ViewFrame f = s.frame->View()->Frame();
        const LogicalRect r0 = SpotHitRect(f, p.m_SpotWidth, p.m_SpotHeight, spots[0]);
        const LogicalRect r1 = SpotHitRect(f, p.m_SpotWidth, p.m_SpotHeight, spots[1]);
        // The two hit rectangles must overlap, or the "both" rectangle below would be empty or
        // reversed.
        QVERIFY(r1.left < r0.right);
        // "both" is the overlap strip, from spot 1's left edge to spot 0's right edge;
        // "onlySecond" is the part of spot 1 beyond spot 0's right edge.
        const LogicalRect both{r1.left, r0.top, r0.right, r0.bottom};
        const LogicalRect onlySecond{r0.right, r1.top, r1.right, r1.bottom};
        Click(s, DeviceCentre(*s.frame->View(), both));
        QCOMPARE(s.doc->m_nSelSpot, 0);
        Click(s, DeviceCentre(*s.frame->View(), onlySecond));
        QCOMPARE(s.doc->m_nSelSpot, 1);
    }

    // Three start states for a click on film with no spot: only a selection or a marker gives the
    // click something to clear.
    void clickOnEmptyFilm() {
        struct Case {
            const char* what;
            bool selected, marker;
        } const cases[] = {
            {"nothing selected, no marker", false, false},
            {"a marker", false, true},
            {"a selected spot", true, false},
        };
        for (const Case& c : cases) {
            StartedApp s;
            s.Simulate();
            QVERIFY(QTest::qWaitForWindowExposed(s.frame));
            // A negative x means no free point was found on the film; each case stops there with
            // its name.
            const QPoint empty = EmptyFilmPoint(s);
            QVERIFY2(empty.x() >= 0, c.what);
            if (c.selected)
                Click(s, SpotPoint(s, 0));
            s.Params().m_bMajorSpot = c.marker ? 1 : 0;
            s.Params().m_bSecondSpot = c.marker ? 1 : 0;
            // Placeholder texts in both edits show whether the click rewrote them.
            s.bar->findChild<QLineEdit*>(QStringLiteral("id1078"))->setText(QStringLiteral("r"));
            s.bar->findChild<QLineEdit*>(QStringLiteral("id1052"))->setText(QStringLiteral("w"));
            // Paints from the set-up settle before the counter is installed, as in the test above.
            QTest::qWait(20);
            PaintCounter paints(s.frame->View()->viewport());
            Click(s, empty);
            QTest::qWait(20);
            // The click acts only when there was a selection or a marker: then it repaints and
            // empties both edits. Otherwise the edits keep "r" and "w" and nothing is painted.
            const bool acts = c.selected || c.marker;
            // In every case the selection ends at -1 and both marker flags at 0.
            QVERIFY2(s.doc->m_nSelSpot == -1, c.what);
            QVERIFY2((paints.count > 0) == acts, c.what);
            QVERIFY2(s.Params().m_bMajorSpot == 0 && s.Params().m_bSecondSpot == 0, c.what);
            QVERIFY2(EditText(s, "id1078") == (acts ? QString() : QStringLiteral("r")), c.what);
            QVERIFY2(EditText(s, "id1052") == (acts ? QString() : QStringLiteral("w")), c.what);
            if (c.selected)
                QVERIFY2(s.frame->SelSpotDialog()->BaseReflection()->text().isEmpty(), c.what);
        }
    }
};

// QTEST_MAIN builds the QApplication the widgets need and runs every private slot in order.
QTEST_MAIN(SelSpotTest)
#include "sel_spot_test.moc"
