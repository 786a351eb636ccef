// The pattern text export and the merge dialog: the exported pattern merged back and drawn in
// the slot's colour with the current levels, header counts, Remove, OK, Cancel and the size
// limits.
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/gui/test_doubles.h"
#include "tests/gui/test_files.h"
#include "xelmor/dialogs/dlg_merge.h"
#include "xelmor/view/xelmor_view.h"

using namespace xelmor;
using xelmor::test::WriteFile;

namespace {

// Looks up a dialog control by the object name "id" followed by the number. It returns null when
// no widget of type W has that name, so every caller below assumes the id exists with that type.
template <class W> W* Child(QDialog& d, int id) {
    return d.findChild<W*>(QStringLiteral("id%1").arg(id));
}

// Clicks the button directly rather than through a mouse event. Below, button 1 ends the dialog as
// Accepted and button 2 leaves the document unchanged, as Cancel does.
void Click(QDialog& d, int id) {
    Child<QPushButton>(d, id)->click();
}

// Converts the program's Rgb into an opaque QColor so it can be compared with QImage::pixelColor.
QColor ToColor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

} // namespace

// The application doubles are scripted in each test. s.files.paths supplies the chosen file names
// in order, and s.dialogs.fill runs against the modal dialog while it is open and must itself
// press a button that ends it.
class MergeDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Round trip: the simulated pattern is exported as text, then imported through the merge
    // dialog into the second slot. The test checks both the stored records and the drawn colour.
    void exportedPatternMergesBackInTheSlotColour() {
        QTemporaryDir dir;
        test::StartedApp s;
        s.Simulate();
        const std::vector<CDot>& spots = s.doc->Spots();
        QVERIFY(!spots.empty());
        const QString path = dir.filePath(QStringLiteral("si.pdat"));
        s.files.paths = {path};
        // The export request's title, filter and default extension are read back from the recorded
        // file request.
        s.frame->OnCommand(ID_EXPORT_TEXTFILE);
        QCOMPARE(s.files.requests.back().title, QStringLiteral("Export the pattern as a textfile"));
        QCOMPARE(s.files.requests.back().filter,
                 QStringLiteral("Xelmorscope Text Files (*.pdat)|*.pdat|All Files (*.*)|*.*||"));
        QCOMPARE(s.files.requests.back().defaultExt, QStringLiteral("pdat"));
        QVERIFY(QFile::exists(path));

        // The import's browse takes the same path from the file double, so the pattern just
        // written is the one merged.
        s.files.paths = {path};
        // Before any file is chosen, the second slot's colour box shows Blue and the other colour
        // box shows Red. Edit id1187 shows -1 and stays disabled until its slot holds a file.
        s.dialogs.fill = [&](QDialog& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Merge Data Patterns (*.pdat)"));
            auto* color = Child<QComboBox>(d, 1183);
            QCOMPARE(color->itemText(0), QStringLiteral("Black"));
            QCOMPARE(color->itemText(1), QStringLiteral("Blue"));
            QCOMPARE(color->itemText(2), QStringLiteral("Red"));
            QCOMPARE(color->currentText(), QStringLiteral("Blue"));
            QCOMPARE(Child<QComboBox>(d, 1182)->currentText(), QStringLiteral("Red"));
            QCOMPARE(Child<QLineEdit>(d, 1187)->text(), QStringLiteral("-1"));
            QCOMPARE(Child<QLineEdit>(d, 1186)->toolTip(),
                     QStringLiteral("If <=0, use Imax and Isat of the active pattern. If>0, use "
                                    "Imax and Isat of this pattern."));
            QVERIFY(!Child<QLineEdit>(d, 1187)->isEnabled());
            // Browsing for the second slot fills id1128 with the path and id1130 with 3. It
            // disables the browse button and enables id1168, which later tests use to empty the
            // slot. The 3 shown is the stored spotWidth of 30 divided by ten, as 2.5 becomes 25 in
            // headerCount.
            Click(d, 1167);
            QCOMPARE(Child<QLineEdit>(d, 1128)->text(), path);
            QCOMPARE(Child<QLineEdit>(d, 1130)->text(), QStringLiteral("3"));
            QVERIFY(Child<QLineEdit>(d, 1187)->isEnabled());
            QVERIFY(Child<QPushButton>(d, 1168)->isEnabled());
            QVERIFY(!Child<QPushButton>(d, 1167)->isEnabled());
            Click(d, 1);
        };
        s.frame->OnCommand(ID_IMPORT_DATA_PATTERN);
        QCOMPARE(s.files.requests.back().title,
                 QStringLiteral("Import Xelmorscope Text File to Merge"));
        QCOMPARE(s.files.requests.back().filter,
                 QStringLiteral("Xelmorscope Textfiles (*.pdat)|*.pdat||"));
        // Only the second slot is filled. It holds one record per simulated spot, which means the
        // export wrote every spot and the import read them all.
        const MergeSlot& slot = s.doc->m_Merge2;
        QCOMPARE(slot.nRecords(), static_cast<int>(spots.size()));
        QCOMPARE(QString::fromStdString(slot.strFile), path);
        QCOMPARE(slot.nColor, kMergeColorBlue);
        QCOMPARE(slot.saturate, kMergeUsePatternLevels);
        QCOMPARE(slot.spotWidth, 30.0);
        QVERIFY(s.doc->m_Merge1.records.empty());

        // The current spots drawn smaller, so the merged ring shows around each of them; a spot
        // below saturation gets the slot's blue at the current pattern's level.
        CParameterSet& p = s.Params();
        p.m_SpotWidth = p.m_SpotHeight = 10;
        std::size_t k = 0;
        // Finds the first spot whose level under the current Isat is below 200, so it is not drawn
        // saturated. records[k] is then taken as the same spot, which relies on the import keeping
        // the export's order.
        while (k < spots.size() && SpotLevel(spots[k].intensity, p.m_Isat, true) >= 200)
            ++k;
        QVERIFY(k < spots.size());
        const int level = SpotLevel(slot.records[k].intensity, p.m_Isat, true);
        // A level strictly between 0 and 255 means the expected colour is a real shade of blue,
        // not black and not hidden.
        QVERIFY(level > 0 && level < 255);
        CXelmorView& view = *s.frame->View();
        const PatternScene scene = view.Scene();
        // Rebuilds the merged spot's rectangle from the scene's frame and scale with the slot's 30
        // by 30 size, placed at the record's position.
        const LogicalRect merged =
            MergeRectAt(MergeBaseRect(scene.frame.width, scene.frame.height, scene.frame.scale, 30,
                                      30, 0, 0, false),
                        scene.frame.scale, slot.records[k].x, slot.records[k].y, false);
        QImage image(1200, 1000, QImage::Format_RGB32);
        const DeviceMapping map = MappingOf(image);
        QPainter painter(&image);
        PaintPattern(painter, scene, map);
        painter.end();
        // Samples just inside the left edge at mid-height. There the 30-wide merged rectangle is
        // drawn but the current spot, now only 10 wide, is not.
        const int x = map.X(merged.left + 2), y = map.Y((merged.top + merged.bottom) / 2);
        QCOMPARE(image.pixelColor(x, y), ToColor(SpotRgb(level, kMergeColorBlue)));
    }

    // In both rows three records are read: 5 declared with 3 lines present gives 3, and 3 declared
    // with 5 present gives 3. Reading stops at whichever of the header count and the data ends
    // first.
    void headerCount_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("records");
        const QByteArray head = "! Laue Pattern Text File\r\n\r\n";
        // The first line is the spot size, shown as 2.5 in the slot's size box and stored as 25.0.
        const QByteArray size = "2.5, 2.5\r\n0, 0\r\n";
        const QByteArray lines = "1\t2\t30\t1 1 1\r\n3\t4\t20\t1 1 1\r\n5\t6\t10\t1 1 1\r\n";
        QTest::newRow("5 with 3 records") << head + "5\r\n" + size + lines << 3;
        QTest::newRow("3 with 5 records")
            << head + "3\r\n" + size + lines + "7\t8\t5\t1 1 1\r\n9\t9\t1\t1 1 1\r\n"
            << 3;
    }
    // The record line "1 2 30" arrives as MergedSpot{10, 20, 30, 1}. Positions are scaled by ten
    // like the spot size, while the intensity 30 is kept.
    void headerCount() {
        QFETCH(QByteArray, content);
        QFETCH(int, records);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("m.pdat"));
        WriteFile(path, content);
        test::StartedApp s;
        s.files.paths = {path};
        s.dialogs.fill = [&](QDialog& d) {
            // Button id1184 browses for the first slot, and id1185 is that slot's size box.
            Click(d, 1184);
            QCOMPARE(Child<QLineEdit>(d, 1185)->text(), QStringLiteral("2.5"));
            Click(d, 1);
        };
        s.frame->OnCommand(ID_IMPORT_DATA_PATTERN);
        QCOMPARE(s.doc->m_Merge1.nRecords(), records);
        QCOMPARE(s.doc->m_Merge1.spotWidth, 25.0);
        QCOMPARE(s.doc->m_Merge1.records.front(), (MergedSpot{10, 20, 30, 1}));
    }

    // A path that cannot be opened gives one message, including its double and trailing spaces.
    // The first slot's file box stays empty and its browse button stays usable.
    void missingFileLeavesTheSlot() {
        test::StartedApp s;
        s.files.paths = {QStringLiteral("/nonexistent/x.pdat")};
        s.dialogs.fill = [&](QDialog& d) {
            Click(d, 1184);
            QVERIFY(Child<QPushButton>(d, 1184)->isEnabled());
            QCOMPARE(Child<QLineEdit>(d, 1103)->text(), QString());
            Click(d, 1);
        };
        s.frame->OnCommand(ID_IMPORT_DATA_PATTERN);
        QCOMPARE(s.messages.Texts(),
                 QStringList{QStringLiteral("Cannot open the file  /nonexistent/x.pdat! ")});
        QVERIFY(s.doc->m_Merge1.records.empty());
    }

    // Each dialog opening finds "one.pdat" in the first slot and removes it with id1166. Removing
    // empties the file box, re-enables browsing and disables the slot's colour box id1182.
    void removeWithOkEmptiesCancelKeeps() {
        test::StartedApp s;
        const auto fill = [&s] {
            s.doc->m_Merge1.records = {{1, 2, 3, 1}};
            s.doc->m_Merge1.strFile = "one.pdat";
        };
        fill();
        s.doc->m_Merge2.records = {{4, 5, 6, 2}};
        s.doc->m_Merge2.strFile = "two.pdat";
        // Cancel runs first, so the second pass still finds "one.pdat" to remove. Only the OK pass
        // changes the document.
        for (int button : {2, 1}) {
            s.dialogs.fill = [&](QDialog& d) {
                QCOMPARE(Child<QLineEdit>(d, 1103)->text(), QStringLiteral("one.pdat"));
                QVERIFY(!Child<QPushButton>(d, 1184)->isEnabled());
                Click(d, 1166);
                QCOMPARE(Child<QLineEdit>(d, 1103)->text(), QString());
                QVERIFY(Child<QPushButton>(d, 1184)->isEnabled());
                QVERIFY(!Child<QPushButton>(d, 1166)->isEnabled());
                QVERIFY(!Child<QComboBox>(d, 1182)->isEnabled());
                Click(d, button);
            };
            s.frame->OnCommand(ID_IMPORT_DATA_PATTERN);
            if (button == 2) {
                QCOMPARE(s.doc->m_Merge1.nRecords(), 1); // Cancel changes nothing
                QCOMPARE(s.doc->m_Merge1.strFile, std::string("one.pdat"));
            }
        }
        QVERIFY(s.doc->m_Merge1.records.empty());
        QCOMPARE(s.doc->m_Merge1.strFile, std::string());
        QCOMPARE(s.doc->m_Merge2.nRecords(), 1); // the other slot is untouched
    }

    // A file that reads without a single record (four lines of words) still counts as read:
    // the slot's controls are reachable, so OK's size check points at a field the user can
    // change, and Remove empties the slot without taking the other slot's import with it.
    void fileWithoutRecordsLeavesTheSlotReachable() {
        QTemporaryDir dir;
        const QString words = dir.filePath(QStringLiteral("words.pdat"));
        WriteFile(words, "alpha beta\r\ngamma\r\ndelta epsilon\r\nzeta\r\n");
        const QString pattern = dir.filePath(QStringLiteral("p.pdat"));
        WriteFile(pattern, "1\r\n2.5, 2.5\r\n0, 0\r\n1\t2\t30\t1 1 1\r\n");
        test::StartedApp s;
        // The two browses consume these paths in order: the pattern goes to the first slot, the
        // words file to the second.
        s.files.paths = {pattern, words};
        s.dialogs.fill = [&](QDialog& d) {
            Click(d, 1184);
            Click(d, 1167);
            QCOMPARE(Child<QLineEdit>(d, 1128)->text(), words);
            // No size line was read from the words file, so the second slot's size box shows 0.
            QCOMPARE(Child<QLineEdit>(d, 1130)->text(), QStringLiteral("0"));
            QVERIFY(!Child<QPushButton>(d, 1167)->isEnabled());
            for (int id : {1168, 1183, 1130, 1131, 1187})
                QVERIFY2(d.findChild<QWidget*>(QStringLiteral("id%1").arg(id))->isEnabled(),
                         qPrintable(QString::number(id)));
            // That 0 lies outside 0.1 to 200, so OK is refused. The dialog stays open, shows one
            // message and moves the focus to id1130.
            Click(d, 1);
            QCOMPARE(d.result(), int(QDialog::Rejected));
            QCOMPARE(s.messages.Texts(),
                     QStringList{QStringLiteral("Enter a number between 0.1 and 200.")});
            QCOMPARE(d.focusWidget(), Child<QLineEdit>(d, 1130));
            // Removing the second slot takes its size out of the check, so the next OK is accepted
            // with only the first slot filled.
            Click(d, 1168);
            Click(d, 1);
            QCOMPARE(d.result(), int(QDialog::Accepted));
        };
        s.frame->OnCommand(ID_IMPORT_DATA_PATTERN);
        QCOMPARE(s.messages.messages.size(), std::size_t{1});
        QCOMPARE(s.doc->m_Merge1.nRecords(), 1);
        QCOMPARE(QString::fromStdString(s.doc->m_Merge1.strFile), pattern);
        QVERIFY(s.doc->m_Merge2.records.empty());
        QCOMPARE(s.doc->m_Merge2.strFile, std::string());
    }

    // Each read-only file box is sampled at its centre for the fill colour (180, 255, 255). The
    // window must be exposed so grab() renders the painted box.
    void fileBoxesAreColouredEdits() {
        CDlgMerge d(MergeSlot(1), MergeSlot(2));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        for (int id : {1103, 1128}) {
            QLineEdit* box = Child<QLineEdit>(d, id);
            QVERIFY(box->isReadOnly());
            const QPoint middle(box->width() / 2, box->height() / 2);
            QCOMPARE(box->grab().toImage().pixelColor(middle), QColor(180, 255, 255));
        }
    }

    // Limits are inclusive: 0.1 and 200 pass, while 0.09 and 200.5 are refused with a message. In
    // an empty slot the edit is disabled and its value is not checked.
    void spotSizeLimits_data() {
        QTest::addColumn<int>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0.1 accepted") << 1185 << "0.1" << true << true;
        QTest::newRow("200 accepted") << 1131 << "200" << true << true;
        QTest::newRow("0.09 refused") << 1129 << "0.09" << true << false;
        QTest::newRow("200.5 refused") << 1131 << "200.5" << true << false;
        // An empty slot's sizes are out of reach and not taken: they stop nothing.
        QTest::newRow("200.5 in an empty slot") << 1131 << "200.5" << false << true;
    }
    void spotSizeLimits() {
        QFETCH(int, edit);
        QFETCH(QString, text);
        QFETCH(bool, held);
        QFETCH(bool, accepted);
        test::MessageRecorder messages;
        MergeSlot one(1), two(2);
        // Filling both slots enables all their size edits, so the checked value is the one typed.
        if (held) {
            one.records = {{1, 2, 3, 1}};
            two.records = {{4, 5, 6, 2}};
        }
        CDlgMerge d(one, two);
        d.show();
        QCOMPARE(Child<QLineEdit>(d, edit)->isEnabled(), held);
        // setText works on a disabled edit too. So in the empty-slot row the out-of-range value is
        // really present and is still accepted.
        Child<QLineEdit>(d, edit)->setText(text);
        Click(d, 1);
        QCOMPARE(d.result() == QDialog::Accepted, accepted);
        if (!accepted)
            QCOMPARE(messages.Texts(),
                     QStringList{QStringLiteral("Enter a number between 0.1 and 200.")});
        else
            QVERIFY(messages.messages.empty());
    }
};

QTEST_MAIN(MergeDialogTest)
#include "merge_dialog_test.moc"
