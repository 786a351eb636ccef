// The look-up table window in the started program: its controls and start values, the way the
// frame shows it, the marked spots from the view, a search with stepping through the rows and
// their simulations, Swap, the arrows and limit buttons, Enter and Escape, help, and the window
// that takes no input while a long search runs.
#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <vector>

#include "structfile/number_format.h"
#include "tests/gui/test_doubles.h"
#include "tests/gui/test_files.h"
#include "tests/gui/view_points.h"
#include "xelmor/core/lut.h"
#include "xelmor/tools/dlg_lut.h"

using namespace xelmor;
using namespace xelmor::test;

namespace {

constexpr double kOnMarker = 0.1; // 0.1 mm units: 0.01 mm

// Looks a control up by its object name, "id" followed by the number, so 1235 finds "id1235". When
// no such child exists it logs a warning and returns null; the callers that wrap it in QVERIFY
// turn that into a failure.
template <class W> W* Child(QWidget* parent, int id) {
    W* w = parent->findChild<W*>(QStringLiteral("id%1").arg(id));
    if (!w)
        qWarning("no control id%d", id);
    return w;
}

QPushButton* Button(CDlgLUT* d, int id) {
    return Child<QPushButton>(d, id);
}

// The table of a started program, with the commands it sends recorded on their way to the
// main window.
struct Table {
    // Declared before dlg on purpose: members are built in declaration order, and dlg's
    // initializer reads s.frame.
    StartedApp s;
    // The frame's own table window, so commands it sends reach the same program the checks
    // inspect.
    CDlgLUT* dlg;
    // Ids in the order the window sent them. Checks clear it just before the action whose commands
    // they compare.
    std::vector<int> sent;
    // The command target records each id and then still forwards it to the frame, so the recording
    // never stops a command from taking effect. The lambda holds this, so ids land in the Table
    // that was built.
    Table() : dlg(s.frame->LookUpTable()) {
        dlg->SetCommandTarget([this](int id) {
            sent.push_back(id);
            s.frame->OnCommand(id);
        });
    }
    QListWidget* List() { return Child<QListWidget>(dlg, 1235); }
    // Empty before any search, "N pairs" after one, and "2  of N" (two spaces) once a row is
    // selected.
    QString Count() { return Child<QLabel>(dlg, 1239)->text(); }
    // Marks the spots as the view does and types their exact positions.
    void Mark(double x1, double y1, double x2, double y2) {
        // Both spot flags are set to 1 before the click, as the view's marking would. Positions
        // are in 0.1 mm units while the text is in mm, so Mark(200, 100, ...) types "20, 10" for
        // the Major spot.
        CParameterSet& p = s.Params();
        p.m_bMajorSpot = p.m_bSecondSpot = 1;
        dlg->MajorPosition()->setText(QString::fromStdString(MarkerPositionText(x1, y1)));
        dlg->SecondPosition()->setText(QString::fromStdString(MarkerPositionText(x2, y2)));
        Button(dlg, 1230)->click();
    }
};

} // namespace

// Each slot builds its own Table or bare CDlgLUT, so no window state carries from one slot into
// the next.
class LutDialogTest : public QObject {
    Q_OBJECT
private slots:
    void startValuesAndLabels() {
        Table t;
        CDlgLUT* d = t.dlg;
        // The window exists from program start but stays hidden until something shows it.
        QVERIFY(!d->isVisible());
        QCOMPARE(d->windowTitle(),
                 QStringLiteral("Look-up Table (LUT) of Lattice Plane Pairs or Triplets"));
        QComboBox* step = Child<QComboBox>(d, 1223);
        QComboBox* tol = Child<QComboBox>(d, 1241);
        QCOMPARE(step->currentText(), QStringLiteral("0.05"));
        QCOMPARE(tol->currentText(), QStringLiteral("0.2"));
        QStringList steps, tols;
        for (int i = 0; i < step->count(); ++i)
            steps << step->itemText(i);
        for (int i = 0; i < tol->count(); ++i)
            tols << tol->itemText(i);
        // The items keep their given order and are not sorted, so the default 0.05 is the second
        // step item and 0.2 the second tolerance item.
        QCOMPARE(steps.join(' '), QStringLiteral("0.1 0.05 0.01 0.2 0.5 1 0.001"));
        QCOMPARE(tols.join(' '), QStringLiteral("0.1 0.2 0.3 0.4 0.5 0.6 0.8 1 2 0.05 0.01"));
        for (int id : {1106, 1107, 1108})
            QCOMPARE(Child<QLineEdit>(d, id)->text(), QStringLiteral("5"));
        // No search has run, so the count label has no text yet.
        QCOMPARE(t.Count(), QString());
        // Swap starts disabled while checkable; it is enabled once pairs are listed and disabled
        // again while triplets are.
        QVERIFY(!Button(d, 1247)->isEnabled());
        QVERIFY(Button(d, 1247)->isCheckable());
        QCOMPARE(Child<QLabel>(d, 1246)->text(),
                 QStringLiteral("Lattice Plane Pairs satsifying this angle:"));
        // The angle field is read-only to the user, but the program still writes it, as
        // messagesOfTheButtons does with setText.
        QVERIFY(Child<QLineEdit>(d, 1233)->isReadOnly());
        QStringList labels;
        for (QLabel* l : d->findChildren<QLabel*>())
            labels << l->text();
        // Only presence is checked, not order or count, so extra labels would not fail this.
        for (const char* text :
             {"Major Spot (+)", "2nd Spot (x)", "mm", "Right Mouse Click to select",
              "Ctrl + Right Mouse Click to select", "Angle between the two lattice planes:",
              "Angular tolearance", "Hmax", "Kmax", "Lmax"})
            QVERIFY2(labels.contains(QString::fromLatin1(text)), text);
        // Captions repeat ("<", "-", "^") between the Major and 2nd arrow groups, so only the id
        // tells these buttons apart.
        const struct {
            int id;
            const char* caption;
        } buttons[] = {{1171, "<"},
                       {1245, ">"},
                       {1172, "^"},
                       {1173, "-"},
                       {1175, "<"},
                       {1174, ">"},
                       {1176, "^"},
                       {1177, "-"},
                       {1230, "."},
                       {1166, "-"},
                       {1236, "+"},
                       {1168, "-"},
                       {1167, "+"},
                       {1170, "-"},
                       {1169, "+"},
                       {1232, "Search Pairs"},
                       {1242, "Save Pairs"},
                       {1252, "<-"},
                       {1243, "Search Triplets with Current + Saved"},
                       {1247, "Swap"},
                       {1237, "Simulate Pattern"},
                       {1234, "Help"}};
        for (const auto& b : buttons) {
            QPushButton* w = Button(d, b.id);
            QVERIFY(w);
            QCOMPARE(w->text(), QString::fromLatin1(b.caption));
            // No button is auto-default, which is why Enter in an edit presses nothing in
            // enterNeverClosesEscapeHidesAndKeepsTheRows.
            QVERIFY(!w->autoDefault());
        }
    }

    // One data row per control, named by its id, so a failing tip shows which control it belongs
    // to.
    void tooltips_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("tip");
        const struct {
            int id;
            const char* tip;
        } rows[] = {
            {1223, "Step size (mm) for adjustment when clicking the arrows"},
            {1231, "Position of the selected Major spot in the pattern"},
            {1104, "Position of the 2nd spot."},
            {1106, "Maximum value of |h|, |k|, |l|"},
            {1173, "Move Major down"},
            {1174, "You can adjust the spots by the arrows with stepsize (mm) on right"},
            {1177, "Move 2nd down"},
            {1233, "Angle between the two corresponding lattice planes"},
            {1232, "Find all Pairs having this inter-plane angle within the Angular tolerance"},
            {1242, "Save the current set of Pairs for comparison to find triplets later"},
            {1243, "Compare current set with last saved set to find triplets satisfying the "
                   "three-spot conditions"},
            {1237, "Simulate the Laue pattern of the selected Pair. You can also use UP, DOWN "
                   "keys."},
            {1230, "You can manually type the two position values and click here to make the "
                   "changes"},
            {1247, "Swap the order of the two indices of each pair"},
            {1252, "Go back to last Saved"},
        };
        for (const auto& r : rows)
            QTest::addRow("%d", r.id) << r.id << QString::fromLatin1(r.tip);
    }
    void tooltips() {
        QFETCH(int, id);
        QFETCH(QString, tip);
        // A standalone window with no started program: the tips must be set up by construction
        // alone.
        CDlgLUT d;
        QWidget* w = d.findChild<QWidget*>(QStringLiteral("id%1").arg(id));
        QVERIFY(w);
        QCOMPARE(w->toolTip(), tip);
    }

    void frameShowsTheTableAfterTheInputCheck() {
        Table t;
        // Without an imported crystal structure the show command only reports the message and
        // leaves the window hidden.
        t.s.frame->OnCommand(ID_SHOW_LUT);
        QCOMPARE(t.s.messages.Texts(),
                 QStringList{QStringLiteral("Please import a Crystal Structure.")});
        QVERIFY(!t.dlg->isVisible());
        // F6 shows it without the check.
        t.s.frame->OnCommand(ID_LUT_MENU);
        QVERIFY(t.dlg->isVisible());
        // Hidden again so that the next isVisible proves the second show command worked on its
        // own.
        t.dlg->hide();
        SetUpSilicon(t.s.Params());
        t.s.frame->OnCommand(ID_SHOW_LUT);
        QVERIFY(t.dlg->isVisible());
        // Still one message: once silicon is set up, the checked show adds none.
        QCOMPARE(t.s.messages.messages.size(), std::size_t{1});
    }

    void enterNeverClosesEscapeHidesAndKeepsTheRows() {
        Table t;
        t.s.Simulate();
        t.dlg->ShowTable();
        // Waiting for exposure lets setFocus and the key clicks below reach real, visible widgets.
        QVERIFY(QTest::qWaitForWindowExposed(t.dlg));
        t.Mark(200, 100, -150, 250);
        Button(t.dlg, 1232)->click();
        const QString count = t.Count();
        QVERIFY(count.endsWith(QStringLiteral(" pairs")));
        const int rows = t.List()->count();
        QVERIFY(rows > 0);
        // The casts give the initializer list one element type, QWidget*, for three different
        // control classes.
        for (QWidget* w : {static_cast<QWidget*>(t.dlg->MajorPosition()),
                           static_cast<QWidget*>(Child<QComboBox>(t.dlg, 1241)),
                           static_cast<QWidget*>(Child<QLineEdit>(t.dlg, 1106))}) {
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Return);
            QVERIFY(t.dlg->isVisible());
        }
        // Enter in an edit pressed no button: no simulation, no new search.
        QCOMPARE(t.Count(), count);
        // The search selects no row: -1 means nothing is current, so nothing was simulated.
        QCOMPARE(t.List()->currentRow(), -1);
        // Swap without a selection only turns the rows round.
        const QString first = t.List()->item(0)->text();
        // A row is two halves joined by "  <--->  "; a size of 2 makes sure the separator occurs
        // exactly once.
        const QStringList halves = first.split(QStringLiteral("  <--->  "));
        QCOMPARE(halves.size(), 2);
        Button(t.dlg, 1247)->click();
        QVERIFY(Button(t.dlg, 1247)->isChecked());
        // The first row "A  <--->  B" must read "B  <--->  A" after one click.
        QCOMPARE(t.List()->item(0)->text(), halves[1] + QStringLiteral("  <--->  ") + halves[0]);
        QCOMPARE(t.dlg->Table().m_bSwap, 1);
        QVERIFY(t.List()->selectedItems().isEmpty());
        // A second click turns the rows back, restoring the first row's exact text.
        Button(t.dlg, 1247)->click();
        QCOMPARE(t.List()->item(0)->text(), first);
        // Escape only hides the window; ShowTable afterwards finds the same rows and count, so
        // hiding clears nothing.
        QTest::keyClick(t.dlg->MajorPosition(), Qt::Key_Escape);
        QVERIFY(!t.dlg->isVisible());
        t.dlg->ShowTable();
        QCOMPARE(t.List()->count(), rows);
        QCOMPARE(t.Count(), count);
    }

    // A refilled list shows its first row, wherever the old rows were scrolled to: a click on
    // the second row in view simulates the second row.
    void refilledListShowsItsFirstRow() {
        Table t;
        t.s.Simulate();
        t.dlg->ShowTable();
        QVERIFY(QTest::qWaitForWindowExposed(t.dlg));
        t.Mark(200, 100, -150, 250);
        // A tolerance of 1 gives enough rows to scroll, which the next check makes sure of.
        Child<QComboBox>(t.dlg, 1241)->setEditText(QStringLiteral("1"));
        Button(t.dlg, 1232)->click();
        QListWidget* list = t.List();
        const int n = list->count();
        const int rowHeight = list->sizeHintForRow(0);
        // More than three viewports of rows, so scrolling to the bottom moves the scroll bar well
        // away from 0.
        QVERIFY(n * rowHeight > 3 * list->viewport()->height());
        list->scrollToBottom();
        // Events are processed so the scroll position is applied before it is read.
        QApplication::processEvents();
        QVERIFY(list->verticalScrollBar()->value() > 0);
        Button(t.dlg, 1232)->click();
        QApplication::processEvents();
        // The new search puts the scroll bar back to the top rather than keeping the old offset.
        QCOMPARE(list->verticalScrollBar()->value(), 0);
        QCOMPARE(list->itemAt(QPoint(4, rowHeight / 2)), list->item(0));
        // y = 1.5 row heights lands inside the second row: with 20-pixel rows, y = 30 falls in row
        // 1, which spans 20 to 39.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(8, rowHeight * 3 / 2));
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(t.Count(), QStringLiteral("2  of %1").arg(n));
    }

    // Swap acts on its state: a click, the space key, a program's setChecked and a screen
    // reader's "Toggle" each turn the rows round once and simulate the selected row once, in
    // the orientation of its second plane on the Major spot.
    void swapActsOnItsState_data() {
        QTest::addColumn<QString>("way");
        // Four routes to the same checked state; each must cause exactly one reversal and one
        // simulation.
        for (const char* way : {"mouse", "space", "setChecked", "accessible Toggle"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }
    void swapActsOnItsState() {
        QFETCH(QString, way);
        Table t;
        t.s.Simulate();
        t.dlg->ShowTable();
        QVERIFY(QTest::qWaitForWindowExposed(t.dlg));
        t.Mark(200, 100, -150, 250);
        Button(t.dlg, 1232)->click();
        QVERIFY(t.List()->count() > 2);
        // Selecting row 1 simulates it before Swap, so the expected orientation below must differ
        // from the current one.
        t.List()->setCurrentRow(1);
        const QStringList halves = t.List()->item(1)->text().split(QStringLiteral("  <--->  "));
        QCOMPARE(halves.size(), 2);
        CParameterSet& p = t.s.Params();
        // A copy by value, so setting m_bSwap here leaves the window's own table untouched.
        CLookUpTable swapped = t.dlg->Table();
        swapped.m_bSwap = 1;
        const std::optional<RowOrientation> expected = swapped.RowOrientationOf(p.m_Recip, 1);
        QVERIFY(expected);
        // The current orientation must differ from the swapped one by more than 1e-6 in total.
        // Otherwise the equality checked afterwards would not prove that Swap re-simulated.
        QVERIFY(std::fabs(p.m_H - expected->H) + std::fabs(p.m_K - expected->K) +
                    std::fabs(p.m_L - expected->L) >
                1e-6);
        // The short wait lets pending paints finish, so the counter only sees repaints caused by
        // Swap.
        QTest::qWait(20);
        PaintCounter paints(t.s.frame->View()->viewport());
        // Cleared so that only the commands of the swap itself are compared below.
        t.sent.clear();

        QPushButton* swap = Button(t.dlg, 1247);
        if (way == QLatin1String("mouse")) {
            QTest::mouseClick(swap, Qt::LeftButton);
        } else if (way == QLatin1String("space")) {
            swap->setFocus();
            QTest::keyClick(swap, Qt::Key_Space);
        } else if (way == QLatin1String("setChecked")) {
            swap->setChecked(true);
        } else {
            AccessibleToggle(swap);
        }
        QVERIFY(swap->isChecked());
        QCOMPARE(t.dlg->Table().m_bSwap, 1);
        QCOMPARE(t.List()->item(1)->text(), halves[1] + QStringLiteral("  <--->  ") + halves[0]);
        QCOMPARE(t.List()->currentRow(), 1);
        // Exactly one fine-adjust and one focus command, in that order: one simulation, not one
        // per signal the button emits.
        QCOMPARE(t.sent, (std::vector<int>{ID_FINE_ADJUST_LUT, ID_FOCUS_LUT}));
        const double found[6] = {p.m_H, p.m_K, p.m_L, p.m_h, p.m_k, p.m_l};
        const double wanted[6] = {expected->H, expected->K, expected->L,
                                  expected->h, expected->k, expected->l};
        // QCOMPARE on doubles uses Qt's fuzzy comparison, so tiny rounding differences pass.
        for (int i = 0; i < 6; ++i)
            QCOMPARE(found[i], wanted[i]);
        // QTRY_VERIFY keeps polling until the view's viewport has painted at least once after the
        // swap.
        QTRY_VERIFY(paints.count > 0);
    }

    void messagesOfTheButtons() {
        Table t;
        t.s.Simulate();
        Child<QLineEdit>(t.dlg, 1233)->setText(QStringLiteral("12"));
        // Nothing has been marked yet, so the search asks for two spots instead of running.
        Button(t.dlg, 1232)->click();
        Button(t.dlg, 1237)->click();
        Button(t.dlg, 1242)->click();
        Button(t.dlg, 1243)->click();
        QCOMPARE(t.s.messages.Texts(),
                 (QStringList{QStringLiteral("Please select two spots to proceed!"),
                              QStringLiteral("No pairs/triplets available in the list"),
                              QStringLiteral("No pairs to save!"),
                              QStringLiteral("No pairs have been saved!")}));
        // The angle typed as "12" does not remain after these clicks; the field ends up empty.
        QCOMPARE(Child<QLineEdit>(t.dlg, 1233)->text(), QString());
        for (const Message& m : t.s.messages.messages)
            QCOMPARE(m.caption, std::string("Xelmor"));
        // Saved without moving the 2nd spot.
        t.s.messages.Clear();
        // Pairs are searched and saved with the 2nd spot at (-150, 250). Searching triplets at
        // that same spot is refused with the message below.
        t.Mark(200, 100, -150, 250);
        Button(t.dlg, 1232)->click();
        Button(t.dlg, 1242)->click();
        Button(t.dlg, 1243)->click();
        QCOMPARE(t.s.messages.Texts(),
                 QStringList{QStringLiteral("The 2nd spot is the same as last saved one!")});
    }

    void arrowsStepAndLimitButtons() {
        Table t;
        t.s.Simulate();
        t.Mark(200, 100, -150, 250);
        t.sent.clear();
        QComboBox* step = Child<QComboBox>(t.dlg, 1223);
        // 0.05 mm is 0.5 in the 0.1 mm units of the parameters: 200 becomes 200.5, shown as
        // "20.05, 10".
        Button(t.dlg, 1245)->click(); // Major ">" by 0.05 mm
        QCOMPARE(t.s.Params().m_MajorX, 200.5);
        QCOMPARE(t.dlg->MajorPosition()->text(), QStringLiteral("20.05, 10"));
        // An arrow sends only the fine-adjust command; it neither searches nor fills the list.
        QCOMPARE(t.sent, std::vector<int>{ID_FINE_ADJUST_LUT});
        QCOMPARE(t.List()->count(), 0); // no search started
        // A step of 0 is replaced by 0.1 mm, so the 2nd spot's Y moves by one unit, from 250 to
        // 249.
        step->setEditText(QStringLiteral("0"));
        Button(t.dlg, 1177)->click(); // 2nd "-"
        QCOMPARE(step->currentText(), QStringLiteral("0.1"));
        QCOMPARE(t.s.Params().m_SecondY, 249.0);
        // A step of 50 is shown as 10 afterwards, and the Major X moves by 100 units (10 mm), from
        // 200.5 to 100.5.
        step->setEditText(QStringLiteral("50"));
        Button(t.dlg, 1171)->click(); // Major "<"
        QCOMPARE(step->currentText(), QStringLiteral("10"));
        QCOMPARE(t.s.Params().m_MajorX, 100.5);
        // The 2nd position (-150, 249) in 0.1 mm units reads "-15, 24.9" in mm.
        QCOMPARE(t.dlg->SecondPosition()->text(), QStringLiteral("-15, 24.9"));

        QLineEdit* hmax = Child<QLineEdit>(t.dlg, 1106);
        QLineEdit* kmax = Child<QLineEdit>(t.dlg, 1107);
        hmax->setText(QStringLiteral("1200"));
        kmax->setText(QStringLiteral("abc"));
        // One Hmax click rewrites every limit field: 1200 becomes 999, and the unreadable Kmax
        // becomes 0.
        Button(t.dlg, 1236)->click(); // Hmax +
        QCOMPARE(hmax->text(), QStringLiteral("999"));
        QCOMPARE(kmax->text(), QStringLiteral("0"));
        // Kmax at 0 does not go below 0.
        Button(t.dlg, 1168)->click(); // Kmax -
        QCOMPARE(kmax->text(), QStringLiteral("0"));
        Button(t.dlg, 1169)->click(); // Lmax +
        // Lmax starts at 5, so one "+" gives 6.
        QCOMPARE(Child<QLineEdit>(t.dlg, 1108)->text(), QStringLiteral("6"));
        QCOMPARE(t.List()->count(), 0);
    }

    // Silicon in an arbitrary orientation: two of its spots marked with the mouse and placed
    // exactly, a search, stepping with the keys, and the row of the two spots' planes, whose
    // simulation puts them on the markers and gives back the spot list.
    void roundTripThroughTheView() {
        Table t;
        CParameterSet& p = t.s.Params();
        SetUpSilicon(p);
        // Comma expressions set all three rotations in one statement. The bar update applies them
        // and fills the document's spot list.
        p.m_Rot1 = 13.7, p.m_Rot2 = -21.4, p.m_Rot3 = 6.2;
        t.s.frame->OnCommand(ID_UPDATE_BAR_TO_APP);
        QVERIFY(QTest::qWaitForWindowExposed(t.s.frame));
        const std::vector<CDot> original = t.s.doc->Spots();
        QVERIFY(original.size() > 10);
        // Two strong spots with small indices, far apart.
        int i1 = -1, i2 = -1;
        // Takes the first spot with every index within 5 as i1. i2 is the first later such spot
        // more than 150 units (15 mm) from it, and the loop ends once i2 is found.
        for (std::size_t i = 0; i < original.size() && i2 < 0; ++i) {
            const CDot& s = original[i];
            if (std::abs(s.h) > 5 || std::abs(s.k) > 5 || std::abs(s.l) > 5)
                continue;
            if (i1 < 0)
                i1 = static_cast<int>(i);
            else if (std::hypot(s.x - original[i1].x, s.y - original[i1].y) > 150)
                i2 = static_cast<int>(i);
        }
        QVERIFY(i1 >= 0 && i2 >= 0);
        const CDot a = original[static_cast<std::size_t>(i1)];
        const CDot b = original[static_cast<std::size_t>(i2)];
        QWidget* viewport = t.s.frame->View()->viewport();
        QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, SpotPoint(t.s, i1));
        // The right click can leave context menus open on the view; hiding them lets the next
        // click reach the viewport.
        for (QMenu* menu : t.s.frame->View()->findChildren<QMenu*>())
            menu->hide();
        QTest::mouseClick(viewport, Qt::RightButton, Qt::ControlModifier, SpotPoint(t.s, i2));
        QVERIFY(t.dlg->isVisible());
        QVERIFY(!t.dlg->MajorPosition()->text().isEmpty());
        QVERIFY(!t.dlg->SecondPosition()->text().isEmpty());
        // The mouse only places the Major marker within 2 units of the spot centre; Mark below
        // puts both markers exactly on the centres.
        QVERIFY(std::hypot(p.m_MajorX - a.x, p.m_MajorY - a.y) < 2);
        // The markers moved onto the spot centres by typing.
        t.Mark(a.x, a.y, b.x, b.y);
        t.sent.clear();
        Button(t.dlg, 1232)->click();
        // The search sends only fine-adjust, and no message shows that pairs were found.
        QCOMPARE(t.sent, std::vector<int>{ID_FINE_ADJUST_LUT});
        QVERIFY(t.s.messages.messages.empty());
        const CLookUpTable& table = t.dlg->Table();
        const int n = table.m_PairFirst.Count();
        QCOMPARE(t.Count(), QString::fromStdString(PairCountText(n)));
        QVERIFY(Button(t.dlg, 1247)->isEnabled());
        const HklTriple ha{a.h, a.k, a.l}, hb{b.h, b.k, b.l};
        int row = -1;
        bool swap = false;
        // The spots' planes may be listed in either order. A row listing them as (b, a) sets swap,
        // and the last matching row wins.
        for (int i = 0; i < n; ++i) {
            if (table.m_PairFirst[i] == ha && table.m_PairSecond[i] == hb)
                row = i;
            if (table.m_PairFirst[i] == hb && table.m_PairSecond[i] == ha)
                row = i, swap = true;
        }
        QVERIFY(row >= 0);
        QVERIFY(n > 2);

        // The keys step through the rows, each one simulated.
        t.List()->setFocus();
        t.sent.clear();
        QTest::keyClick(t.List(), Qt::Key_Down);
        // With no row current, Down selects row 0 and simulates it, sending fine-adjust then
        // focus.
        QCOMPARE(t.List()->currentRow(), 0);
        QCOMPARE(t.Count(), QStringLiteral("1  of %1").arg(n));
        QCOMPARE(t.sent, (std::vector<int>{ID_FINE_ADJUST_LUT, ID_FOCUS_LUT}));
        QCOMPARE(EditText(t.s, "id1075"), QStringLiteral("0"));
        QCOMPARE(p.m_bMajorSpot, 1);
        QCOMPARE(p.m_bSecondSpot, 1);
        // Focus stays on the list, so further Down keys keep stepping through the rows.
        QVERIFY(t.List()->hasFocus());
        QTest::keyClick(t.List(), Qt::Key_Down);
        QCOMPARE(t.Count(), QStringLiteral("2  of %1").arg(n));

        // A row stored as (b, a) reads (a, b) once Swap is checked, which PairRowText(ha, hb)
        // confirms.
        if (swap) {
            Button(t.dlg, 1247)->click();
            QVERIFY(Button(t.dlg, 1247)->isChecked());
            QCOMPARE(t.List()->item(row)->text(), QString::fromStdString(PairRowText(ha, hb)));
        }
        // Selecting the row simulates it; the orientation checked next is scaled so that its
        // largest magnitude is 1.
        t.List()->setCurrentRow(row);
        QCOMPARE(t.Count(), QStringLiteral("%1  of %2").arg(row + 1).arg(n));
        QCOMPARE(std::max({std::fabs(p.m_H), std::fabs(p.m_K), std::fabs(p.m_L)}), 1.0);
        const std::vector<CDot>& again = t.s.doc->Spots();
        QCOMPARE(again.size(), original.size());
        // Every spot of the first simulation is found again within kOnMarker of its old position,
        // and the spot count is unchanged.
        for (const CDot& o : original) {
            const int j = FindSpot(again, o.h, o.k, o.l);
            QVERIFY2(j >= 0, qPrintable(QStringLiteral("%1 %2 %3").arg(o.h).arg(o.k).arg(o.l)));
            const CDot& s = again[static_cast<std::size_t>(j)];
            QVERIFY(std::fabs(s.x - o.x) < kOnMarker && std::fabs(s.y - o.y) < kOnMarker);
        }
        const CDot& sa = again[static_cast<std::size_t>(FindSpot(again, a.h, a.k, a.l))];
        const CDot& sb = again[static_cast<std::size_t>(FindSpot(again, b.h, b.k, b.l))];
        QVERIFY(std::fabs(sa.x - p.m_MajorX) < kOnMarker &&
                std::fabs(sa.y - p.m_MajorY) < kOnMarker);
        QVERIFY(std::fabs(sb.x - p.m_SecondX) < kOnMarker &&
                std::fabs(sb.y - p.m_SecondY) < kOnMarker);
    }

    // A third spot: pairs of the Major spot with one spot saved, pairs with another searched,
    // and the triplets that join them; then back to the saved spots.
    void tripletsAndBackToTheSavedSpots() {
        Table t;
        CParameterSet& p = t.s.Params();
        SetUpSilicon(p);
        p.m_Rot1 = 13.7, p.m_Rot2 = -21.4, p.m_Rot3 = 6.2;
        t.s.frame->OnCommand(ID_UPDATE_BAR_TO_APP);
        const std::vector<CDot> original = t.s.doc->Spots();
        // Three spots far apart whose three angles differ: with two equal angles the triplet
        // could not tell the Major spot's plane from the 2nd spot's.
        auto angle = [&](const CDot& u, const CDot& v) {
            return AngleBetweenPlanes(p.m_Recip, u.h, u.k, u.l, v.h, v.k, v.l);
        };
        std::vector<CDot> three;
        // Candidates need every index within 4 and must lie more than 150 units from each spot
        // already kept. The angle test applies only to the third spot.
        for (const CDot& s : original) {
            if (std::abs(s.h) > 4 || std::abs(s.k) > 4 || std::abs(s.l) > 4)
                continue;
            bool fits = true;
            for (const CDot& o : three)
                fits &= std::hypot(s.x - o.x, s.y - o.y) > 150;
            if (fits && three.size() == 2) {
                const double ab = angle(three[0], three[1]), ac = angle(three[0], s),
                             bc = angle(three[1], s);
                fits = std::fabs(ab - ac) > 0.02 && std::fabs(ab - bc) > 0.02 &&
                       std::fabs(ac - bc) > 0.02;
            }
            if (fits)
                three.push_back(s);
            if (three.size() == 3)
                break;
        }
        QCOMPARE(three.size(), std::size_t{3});
        const CDot &a = three[0], &b = three[1], &c = three[2];
        t.dlg->ShowTable();
        // Pairs for a with b are searched and saved; pairs for a with c are searched; then the
        // triplets join the two lists.
        t.Mark(a.x, a.y, b.x, b.y);
        Button(t.dlg, 1232)->click();
        const QString savedCount = t.Count();
        Button(t.dlg, 1242)->click();
        t.Mark(a.x, a.y, c.x, c.y);
        Button(t.dlg, 1232)->click();
        Button(t.dlg, 1243)->click();
        QVERIFY(t.s.messages.messages.empty());
        const CLookUpTable& table = t.dlg->Table();
        const int n = table.m_TripletFirst.Count();
        QVERIFY(n > 0);
        // The joined list is shorter than the current pair list.
        QVERIFY(n < table.m_PairFirst.Count());
        QCOMPARE(t.Count(), QString::fromStdString(TripletCountText(n)));
        QCOMPARE(t.List()->count(), n);
        // Swap is disabled while triplets are shown and comes back with the saved pairs.
        QVERIFY(!Button(t.dlg, 1247)->isEnabled());
        int row = -1;
        // The wanted row has a's planes first and c's second, matching the markers currently
        // placed.
        for (int i = 0; i < n; ++i)
            if (table.m_TripletFirst[i] == (HklTriple{a.h, a.k, a.l}) &&
                table.m_TripletSecond[i] == (HklTriple{c.h, c.k, c.l}))
                row = i;
        QVERIFY(row >= 0);
        t.List()->setCurrentRow(row);
        QCOMPARE(t.Count(), QStringLiteral("%1  of %2").arg(row + 1).arg(n));
        // Simulating the triplet row restores every original spot to within kOnMarker.
        for (const CDot& o : original) {
            const int j = FindSpot(t.s.doc->Spots(), o.h, o.k, o.l);
            QVERIFY(j >= 0);
            const CDot& s = t.s.doc->Spots()[static_cast<std::size_t>(j)];
            QVERIFY(std::fabs(s.x - o.x) < kOnMarker && std::fabs(s.y - o.y) < kOnMarker);
        }

        // "<-" puts back the saved 2nd spot and the saved pair count. table is a reference, so
        // m_bShowPairs reads the state after the click.
        Button(t.dlg, 1252)->click();
        QCOMPARE(t.dlg->SecondPosition()->text(),
                 QString::fromStdString(MarkerPositionText(b.x, b.y)));
        QCOMPARE(t.Count(), savedCount);
        QCOMPARE(table.m_bShowPairs, 1);
        QVERIFY(Button(t.dlg, 1247)->isEnabled());
    }

    void longSearchTakesNoInput() {
        Table t;
        t.s.Simulate();
        t.dlg->ShowTable();
        t.Mark(200, 100, -150, 250);
        // Limits of 13 make the search long enough to need the busy state.
        for (int id : {1106, 1107, 1108})
            Child<QLineEdit>(t.dlg, id)->setText(QStringLiteral("13"));
        bool ran = false, dialogEnabled = true, frameEnabled = true;
        Qt::CursorShape cursor = Qt::ArrowCursor;
        // A zero timer runs only if the search processes events, so ran proves it did. The lambda
        // records the busy state from inside the search.
        QTimer::singleShot(0, t.dlg, [&] {
            ran = true;
            dialogEnabled = t.dlg->isEnabled();
            frameEnabled = t.s.frame->isEnabled();
            if (const QCursor* c = QGuiApplication::overrideCursor())
                cursor = c->shape();
            // A click meanwhile does nothing.
            QTest::mouseClick(Button(t.dlg, 1242), Qt::LeftButton);
        });
        // click() returns only after the search and the timer have finished, so all the captured
        // values are set.
        Button(t.dlg, 1232)->click();
        QVERIFY(ran);
        QVERIFY(!dialogEnabled);
        QVERIFY(!frameEnabled);
        QCOMPARE(cursor, Qt::WaitCursor);
        // The Save click made during the search added no message; only the too-many message
        // appears.
        QCOMPARE(t.s.messages.Texts(),
                 QStringList{QStringLiteral(
                     "Too many pairs! Try to reduce Hmax, Kmax, Lmax and Angular tolerance.")});
        // The list stops at 20000 rows.
        QCOMPARE(t.List()->count(), 20000);
        QVERIFY(t.dlg->isEnabled());
        QVERIFY(t.s.frame->isEnabled());
        // After the search, both windows take input again and the override cursor is removed.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void helpOpensTheDocumentOfTheProgramFolder() {
        Table t;
        Button(t.dlg, 1234)->click();
        const QString pdf =
            QDir::toNativeSeparators(BuiltProgramDir() + QStringLiteral("/Xelmor4-LUT-Help.pdf"));
        QVERIFY2(QFileInfo::exists(pdf), "the build typesets the help document");
        // The shell double records the path and reports success, so no message appears.
        QCOMPARE(t.s.shell.opened, QStringList{pdf});
        QVERIFY(t.s.messages.messages.empty());

        // From here on the shell reports failure, and the click below gets the message.
        t.s.shell.succeed = false;
        Button(t.dlg, 1234)->click();
        // An empty folder that is removed when it goes out of scope; with it the document cannot
        // be found.
        QTemporaryDir empty;
        t.dlg->SetProgramDir(empty.path());
        Button(t.dlg, 1234)->click();
        // Still two: with no document in the folder the shell is not called, yet a second
        // identical message appears.
        QCOMPARE(t.s.shell.opened.size(), 2);
        QCOMPARE(t.s.messages.Texts(),
                 QStringList(
                     2, QStringLiteral(
                            "Cannot open Adobe Reader or Xelmor4-LUT-Help.pdf in the directory!")));
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(LutDialogTest)
#include "lut_dialog_test.moc"
