// Editing the found peaks on the film: Shift + click on a peak takes it away; on a spot of the
// image it adds the spot's centroid, not the clicked point; on plain film it adds the point
// itself; while the peaks are hidden a Shift + click is a plain click. The status bar counts.
#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cmath>

#include "tests/gui/index_recording.h"
#include "tests/gui/test_doubles.h"
#include "xelmor/core/spot_pick.h"
#include "xelmor/core/view_mapping.h"
#include "xelmor/index/index_texts.h"
#include "xelmor/view/xelmor_view.h"

using namespace xelmor;
using namespace xelmor::test;

namespace {

// A spot added by a click lies this close to the spot's true centre (a quarter of a pixel of
// the image), and one on plain film this close to the film point clicked.
constexpr double kCentroidMm = 0.05;
constexpr double kClickMm = 1e-9;

// Five isolated spots near the film centre (mm), strongest first.
const PeakList kSpots{
    {10.0, 8.0, 1.0}, {-12.0, 6.0, 0.8}, {4.0, -9.0, 0.7}, {-7.0, -11.0, 0.6}, {15.0, -3.0, 0.5}};
constexpr int kPixelWidth = 1024, kPixelHeight = 768;
constexpr double kWidthMm = 200;

QPoint DevicePointOf(const CXelmorView& view, double xMm, double yMm) {
    const DeviceMapping map = view.Mapping();
    const LogicalPoint l = MarkerPoint(view.Frame(), xMm * 10, yMm * 10);
    return {map.X(l.x), map.Y(l.y)};
}

// The film point (mm) a device point stands for.
std::pair<double, double> FilmOf(const CXelmorView& view, QPoint at) {
    const FilmPoint f = LogicalToFilm(view.Frame(), view.Mapping().ToLogical(at.x(), at.y()));
    return {f.x / 10, f.y / 10};
}

void ShiftClick(CXelmorView& view, QPoint at) {
    QVERIFY(view.viewport()->rect().contains(at));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, at);
}

int Nearest(const PeakList& peaks, double x, double y, double radiusMm) {
    for (std::size_t i = 0; i < peaks.size(); ++i)
        if (std::hypot(peaks[i].x - x, peaks[i].y - y) <= radiusMm)
            return static_cast<int>(i);
    return -1;
}

} // namespace

class PeakEditViewTest : public QObject {
    Q_OBJECT
private slots:
    void shiftClickTakesAwayAndAddsPeaks() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("spots.png"));
        WriteSpotsImage(path, kSpots, kPixelWidth, kPixelHeight, kWidthMm);
        StartedApp s;
        s.Simulate();
        s.frame->resize(1200, 900);
        s.files.paths = {path};
        s.dialogs.fill = [](QDialog& d) {
            d.findChild<QPushButton*>(QStringLiteral("id1184"))->click();
            d.findChild<QLineEdit*>(QStringLiteral("id1185"))->setText(QStringLiteral("200"));
            d.accept();
        };
        s.frame->OnCommand(ID_IMPORT_IMAGE);
        s.frame->OnCommand(ID_FIND_SPOTS);
        QCOMPARE(s.doc->Peaks().size(), kSpots.size());

        // The film centre in the middle of the window.
        CXelmorView& view = *s.frame->View();
        for (QScrollBar* bar : {view.horizontalScrollBar(), view.verticalScrollBar()})
            bar->setValue((bar->minimum() + bar->maximum()) / 2);
        const auto status = [&] { return s.frame->findChild<QLabel*>("peakStatus")->text(); };

        // On a peak: it goes.
        const ObservedPeak taken = kSpots[2];
        ShiftClick(view, DevicePointOf(view, taken.x + 0.3, taken.y - 0.2));
        QCOMPARE(s.doc->Peaks().size(), kSpots.size() - 1);
        QCOMPARE(Nearest(s.doc->Peaks(), taken.x, taken.y, 1.0), -1);
        QCOMPARE(status(), QString::fromStdString(PeakCountText(kSpots.size() - 1)));

        // Beside that spot: its centroid comes back, in its place by intensity.
        ShiftClick(view, DevicePointOf(view, taken.x + 0.5, taken.y + 0.3));
        QCOMPARE(s.doc->Peaks().size(), kSpots.size());
        const int back = Nearest(s.doc->Peaks(), taken.x, taken.y, kCentroidMm);
        QVERIFY2(back >= 0, "the added peak is not the spot's centroid");
        QCOMPARE(back, 2);
        QVERIFY(s.doc->Peaks()[2].intensity > 0);

        // On plain film: the point itself, weakest.
        const QPoint plain = DevicePointOf(view, -20.0, 15.0);
        ShiftClick(view, plain);
        QCOMPARE(s.doc->Peaks().size(), kSpots.size() + 1);
        const auto [px, py] = FilmOf(view, plain);
        const ObservedPeak& added = s.doc->Peaks().back();
        QVERIFY(std::abs(added.x - px) < kClickMm && std::abs(added.y - py) < kClickMm);
        QCOMPARE(added.intensity, 0.0);

        // Hidden peaks are not edited: the click is a plain one.
        s.frame->OnCommand(ID_VIEW_PEAKS);
        QVERIFY(!view.PeaksShown());
        ShiftClick(view, DevicePointOf(view, kSpots[0].x, kSpots[0].y));
        QCOMPARE(s.doc->Peaks().size(), kSpots.size() + 1);
        QVERIFY(s.messages.messages.empty());
    }
};

QTEST_MAIN(PeakEditViewTest)
#include "peak_edit_view_test.moc"
