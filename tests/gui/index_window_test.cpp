// Indexing a recorded image in the window, as a user does it: a 16-bit CCD frame of a known
// silicon pattern is imported, its spots found, the orientation found from them alone and the
// distance refined until the residuals are small; a long search is cancelled without a trace;
// the image keeps its look until the user adjusts it; two grains on one image are found and
// each drawn in its colour, and a refinement of the cell's shape shows the strain as text; the
// minimum matched and the further phases are kept for the next start of the program.
#include <QtTest>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

#include "bench/cases.h"
#include "tests/gui/index_recording.h"
#include "tests/gui/test_doubles.h"
#include "xelmor/files/settings_values.h"
#include "xelmor/index/grains.h"
#include "xelmor/index/index_messages.h"
#include "xelmor/index/index_texts.h"
#include "xelmor/index/indexing.h"
#include "xelmor/index/match.h"
#include "xelmor/index/refine.h"
#include "xelmor/index/strain.h"
#include "xelmor/tools/dlg_auto_index.h"
#include "xelmor/tools/dlg_image_display.h"
#include "xelmor/tools/dlg_refine.h"
#include "xelmor/ui/run_progress.h"
#include "xelmor/view/xelmor_view.h"

using namespace xelmor;
using namespace xelmor::test;

namespace {

// The recording's distance is 40 mm; the window starts a little off it.
constexpr double kTrueDistanceMm = 40.0;
constexpr double kStartDistanceMm = 40.3;
// What a refined distance and the residuals after it reach on the synthetic frame.
constexpr double kDistanceToleranceMm = 0.05;
constexpr double kResidualRmsMm = 0.05;
// A found peak belongs to a true spot this close.
constexpr double kFoundNearMm = 0.1;
// How far the orientation found at the wrong distance may stand off the true one (the pair's
// directions are measured 0.3 mm off), and the refined one.
constexpr double kIndexedDeg = 0.3;
constexpr double kRefinedDeg = 0.02;
const double kPi180 = std::acos(-1.0) / 180;

// The pattern of the recording with the rotations at 0 and the distance `distanceMm`, run.
void StartFrom(StartedApp& s, const Recording& r, double distanceMm) {
    CParameterSet& p = s.Params();
    p = r.truth;
    p.m_Rot1 = p.m_Rot2 = p.m_Rot3 = 0;
    p.m_D = distanceMm * 10;
    p.m_Isat = -1;
    s.bar->ValuesToControls();
    s.frame->OnCommand(ID_UPDATE_BAR);
}

// "Import Recorded Laue Image..." with `path` at `widthMm`.
void Import(StartedApp& s, const QString& path, double widthMm) {
    s.files.paths = {path};
    s.dialogs.fill = [widthMm](QDialog& d) {
        d.findChild<QPushButton*>(QStringLiteral("id1184"))->click();
        d.findChild<QLineEdit*>(QStringLiteral("id1185"))->setText(QString::number(widthMm));
        d.accept();
    };
    s.frame->OnCommand(ID_IMPORT_IMAGE);
    s.dialogs.fill = [](QDialog& d) { d.reject(); };
}

template <class W> W* Named(QWidget* parent, const char* name) {
    W* w = parent->findChild<W*>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

QStringList TableRow(QTableWidget* t, int row) {
    QStringList out;
    for (int c = 0; c < t->columnCount(); ++c)
        out << (t->item(row, c) ? t->item(row, c)->text() : QString());
    return out;
}

QList<QStringList> TableTexts(QTableWidget* t) {
    QList<QStringList> rows;
    for (int r = 0; r < t->rowCount(); ++r)
        rows << TableRow(t, r);
    return rows;
}

double PanelDistance(StartedApp& s) {
    return Named<QLineEdit>(s.bar, "id1070")->text().toDouble();
}

QProgressDialog* ShownProgress() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Presses Cancel on the progress dialog as soon as it shows.
class CancelWhenShown : public QObject {
public:
    CancelWhenShown() {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (QProgressDialog* d = ShownProgress()) {
                ++shown;
                d->cancel();
            }
        });
        m_timer.start(2);
    }
    int shown = 0;

private:
    QTimer m_timer;
};

// What a cancelled search must leave as it was.
struct Before {
    double H, K, L, h, k, l, rot1, rot2, rot3;
    Mat3 orient;
    std::size_t spots;
    QList<QStringList> rows;
};
Before Take(StartedApp& s) {
    const CParameterSet& p = s.Params();
    return {p.m_H,
            p.m_K,
            p.m_L,
            p.m_h,
            p.m_k,
            p.m_l,
            p.m_Rot1,
            p.m_Rot2,
            p.m_Rot3,
            s.doc->m_Run.orient,
            s.doc->Spots().size(),
            TableTexts(s.frame->AutoIndex()->Table())};
}

// How many pixels of the picture have exactly the colour 0xRRGGBB.
int PixelsOf(const QImage& image, int rgb) {
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    const QRgb want = qRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            n += (line[x] & 0xFFFFFF) == (want & 0xFFFFFF) ? 1 : 0;
    }
    return n;
}

// The strain of an unstrained grain refined from a rendered image stays this small (1e-3).
constexpr double kUnstrainedLimit = 0.5;

} // namespace

class IndexWindowTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    Recording m_rec;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_rec = WriteCubicRecording(m_dir.path(), BuiltProgramDir());
        QVERIFY(!m_rec.path.isEmpty());
        QVERIFY(m_rec.spots.size() > 50);
    }

    void importFindIndexAndRefineTheDistance() {
        StartedApp s;
        StartFrom(s, m_rec, kStartDistanceMm);
        QVERIFY(!s.doc->Spots().empty());

        // A 16-bit greyscale PNG is taken with its grey values.
        Import(s, m_rec.path, m_rec.widthMm);
        QVERIFY(s.files.requests.back().filter.contains(QStringLiteral("*.png")));
        QVERIFY(s.doc->m_pBackImage);
        QCOMPARE(s.doc->m_BackPixelWidth, m_rec.pixelWidth);
        QCOMPARE(FrameBits(s.doc->m_pBackFrame.get()), 16);

        // Find Spots: the peaks lie on the true spots and their count shows.
        s.frame->OnCommand(ID_FIND_SPOTS);
        const PeakList& peaks = s.doc->Peaks();
        QVERIFY2(peaks.size() >= 20, qPrintable(QString::number(peaks.size())));
        QCOMPARE(PeaksNearSpots(peaks, m_rec.spots, kFoundNearMm), static_cast<int>(peaks.size()));
        QVERIFY(s.frame->View()->PeaksShown());
        QVERIFY(s.frame->Action(ID_VIEW_PEAKS)->isChecked());
        QCOMPARE(Named<QLabel>(s.frame, "peakStatus")->text(),
                 QString::fromStdString(PeakCountText(peaks.size())));
        QVERIFY(s.frame->Action(ID_SAVE_PEAKS)->isEnabled());

        // Auto Index: the first row is the true orientation, and it is on show.
        s.frame->OnCommand(ID_AUTO_INDEX);
        CDlgAutoIndex* index = s.frame->AutoIndex();
        QVERIFY(index->isVisible());
        QVERIFY(index->SolutionCount() >= 1);
        QVERIFY(SameOrientation(m_rec, index->Solution(0).orient, kIndexedDeg));
        QCOMPARE(TableRow(index->Table(), 0).value(0), QStringLiteral("1"));
        QCOMPARE(index->Table()->selectedItems().value(0)->row(), 0);
        QVERIFY(SameOrientation(m_rec, s.doc->m_Run.orient, kIndexedDeg));
        QVERIFY(SameOrientation(m_rec, OrientationOf(s.Params()), kIndexedDeg));
        QVERIFY(s.frame->View()->ResidualsShown());
        QCOMPARE(PanelDistance(s), kStartDistanceMm);

        // Refine the distance: the residuals shrink below the spots' noise.
        s.frame->OnCommand(ID_REFINE);
        CDlgRefine* refine = s.frame->RefineWindow();
        QVERIFY(refine->isVisible());
        Named<QCheckBox>(refine, "refineDistance")->setChecked(true);
        Named<QPushButton>(refine, "refineRun")->click();
        const RefineResult* result = refine->Result();
        QVERIFY(result);
        QVERIFY(result->distanceRefined);
        QVERIFY2(std::abs(result->distanceMm - kTrueDistanceMm) < kDistanceToleranceMm,
                 qPrintable(QString::number(result->distanceMm)));
        QVERIFY2(result->rmsAfterMm < kResidualRmsMm,
                 qPrintable(QString::number(result->rmsAfterMm)));
        QVERIFY(SameOrientation(m_rec, result->orient, kRefinedDeg));
        QCOMPARE(Named<QLabel>(refine, "refineRmsAfter")->text(),
                 QString::fromStdString(RmsAfterText(*result)));
        QCOMPARE(Named<QLabel>(refine, "refineRmsBefore")->text(),
                 QString::fromStdString(RmsBeforeText(*result)));
        QCOMPARE(Named<QTableWidget>(refine, "refinedValues")->rowCount(), 4);
        // Nothing is applied before Apply.
        QCOMPARE(PanelDistance(s), kStartDistanceMm);
        QVERIFY(!s.frame->Action(ID_TAKE_BACK_REFINEMENT)->isEnabled());

        Named<QPushButton>(refine, "refineApply")->click();
        QVERIFY(std::abs(PanelDistance(s) - kTrueDistanceMm) < kDistanceToleranceMm);
        QVERIFY(std::abs(s.Params().m_D / 10 - result->distanceMm) < 1e-6);
        const MatchResult* match = s.doc->PeakMatch();
        QVERIFY(match);
        QVERIFY2(match->rmsMm < kResidualRmsMm, qPrintable(QString::number(match->rmsMm)));
        QCOMPARE(Named<QLabel>(s.frame, "residualStatus")->text(),
                 QString::fromStdString(ResidualText(*match)));

        // One command takes it back.
        QVERIFY(s.frame->Action(ID_TAKE_BACK_REFINEMENT)->isEnabled());
        s.frame->OnCommand(ID_TAKE_BACK_REFINEMENT);
        QCOMPARE(PanelDistance(s), kStartDistanceMm);
        QVERIFY(SameOrientation(m_rec, s.doc->m_Run.orient, kIndexedDeg));
        QVERIFY(!SameOrientation(m_rec, s.doc->m_Run.orient, kRefinedDeg));
        QVERIFY(!s.frame->Action(ID_TAKE_BACK_REFINEMENT)->isEnabled());

        QVERIFY2(s.messages.messages.empty(), qPrintable(s.messages.Texts().join('\n')));
    }

    void cancelStopsALongSearchAndLeavesThePatternAsItWas() {
        StartedApp s;
        StartFrom(s, m_rec, kTrueDistanceMm);
        Import(s, m_rec.path, m_rec.widthMm);
        s.frame->OnCommand(ID_AUTO_INDEX);
        CDlgAutoIndex* index = s.frame->AutoIndex();
        QVERIFY(index->SolutionCount() >= 1);
        const Before before = Take(s);

        // Peaks that no orientation explains: the search tries every pair of the many used.
        s.doc->SetPeaks(RandomPeaks(80, 60));
        Named<QSpinBox>(index, "indexPeaks")->setValue(60);
        SetProgressTiming({0, 0});
        {
            CancelWhenShown cancel;
            QVERIFY(!index->Search());
            QVERIFY(cancel.shown > 0);
        }
        SetProgressTiming({});
        const Before after = Take(s);
        QCOMPARE(after.rows, before.rows);
        QCOMPARE(after.spots, before.spots);
        QVERIFY(after.orient == before.orient);
        QCOMPARE(after.H, before.H);
        QCOMPARE(after.K, before.K);
        QCOMPARE(after.L, before.L);
        QCOMPARE(after.h, before.h);
        QCOMPARE(after.k, before.k);
        QCOMPARE(after.l, before.l);
        QCOMPARE(after.rot1, before.rot1);
        QCOMPARE(after.rot2, before.rot2);
        QCOMPARE(after.rot3, before.rot3);
        QVERIFY2(s.messages.messages.empty(), qPrintable(s.messages.Texts().join('\n')));
    }

    void theImageKeepsItsLookUntilTheUserAdjustsIt() {
        StartedApp s;
        StartFrom(s, m_rec, kTrueDistanceMm);
        Import(s, m_rec.path, m_rec.widthMm);
        CXelmorView* view = s.frame->View();
        QVERIFY(!view->DisplayLevelsShown().has_value());
        const QImage described = view->viewport()->grab().toImage();

        s.frame->OnCommand(ID_IMAGE_DISPLAY);
        CDlgImageDisplay* display = s.frame->ImageDisplay();
        QVERIFY(display->isVisible());
        QVERIFY(Named<QLabel>(display, "displayImageInfo")
                    ->text()
                    .startsWith(QStringLiteral("cubic.png: 2048 x 1536 pixels")));
        QVERIFY(!Named<QCheckBox>(display, "displayAdjust")->isChecked());

        // Touching a control adjusts the look: automatic levels, inverted, a colour map.
        Named<QCheckBox>(display, "displayInvert")->setChecked(true);
        QVERIFY(Named<QCheckBox>(display, "displayAdjust")->isChecked());
        std::optional<DisplayLevels> shown = view->DisplayLevelsShown();
        QVERIFY(shown.has_value());
        QVERIFY(shown->invert);
        QVERIFY(shown->black < shown->white);
        QVERIFY(view->viewport()->grab().toImage() != described);
        Named<QComboBox>(display, "displayColourMap")->setCurrentIndex(1);
        QCOMPARE(view->DisplayLevelsShown()->map, ColourMap::Hot);

        // Levels typed by hand are no longer automatic.
        Named<QDoubleSpinBox>(display, "displayWhite")->setValue(shown->white + 100);
        QVERIFY(!Named<QCheckBox>(display, "displayAutomatic")->isChecked());
        QCOMPARE(view->DisplayLevelsShown()->white, shown->white + 100);

        // Unchecked, the image looks exactly as described again.
        Named<QCheckBox>(display, "displayAdjust")->setChecked(false);
        QVERIFY(!view->DisplayLevelsShown().has_value());
        QCOMPARE(view->viewport()->grab().toImage(), described);

        // How peaks are drawn is kept with the settings.
        Named<QSpinBox>(display, "peakRingRadius")->setValue(40);
        Named<QComboBox>(display, "peakColor")->setCurrentIndex(3);
        QCOMPARE(s.frame->IndexSettings().ringRadius, 40);
        QCOMPARE(s.store.ReadInt(kSettingsSection, setting::kPeakRingRadius, 0), 40);
        QCOMPARE(s.store.ReadInt(kSettingsSection, setting::kPeakColor, 0), 0x00FFFF);
        QVERIFY(s.messages.messages.empty());
    }

    void aDetectorFrameIsSearchedAndShownWithItsRealValues() {
        StartedApp s;
        StartFrom(s, m_rec, kTrueDistanceMm);
        QVERIFY(!m_rec.edfPath.isEmpty());

        // An EDF frame of real values is read by the detector reader and kept as it is.
        Import(s, m_rec.edfPath, m_rec.widthMm);
        QVERIFY2(s.messages.messages.empty(), qPrintable(s.messages.Texts().join('\n')));
        QVERIFY(s.doc->m_pBackImage);
        QCOMPARE(s.doc->m_strBackFile, QStringLiteral("cubic.edf"));
        QCOMPARE(FrameBits(s.doc->m_pBackFrame.get()), 32);

        // Find Spots reads the real values: the same spots as on the 16-bit picture.
        s.frame->OnCommand(ID_FIND_SPOTS);
        const PeakList& peaks = s.doc->Peaks();
        QVERIFY2(peaks.size() >= 20, qPrintable(QString::number(peaks.size())));
        QCOMPARE(PeaksNearSpots(peaks, m_rec.spots, kFoundNearMm), static_cast<int>(peaks.size()));
        s.frame->OnCommand(ID_AUTO_INDEX);
        QVERIFY(s.frame->AutoIndex()->SolutionCount() >= 1);
        QVERIFY(SameOrientation(m_rec, s.frame->AutoIndex()->Solution(0).orient, kIndexedDeg));

        // The display control sets the look of the detector frame, in its own values (the
        // brightest of which is a 64th of a 16-bit grey value).
        CXelmorView* view = s.frame->View();
        const QImage described = view->viewport()->grab().toImage();
        s.frame->OnCommand(ID_IMAGE_DISPLAY);
        CDlgImageDisplay* display = s.frame->ImageDisplay();
        QVERIFY(Named<QLabel>(display, "displayImageInfo")
                    ->text()
                    .startsWith(QStringLiteral("cubic.edf: 2048 x 1536 pixels")));
        Named<QCheckBox>(display, "displayInvert")->setChecked(true);
        const std::optional<DisplayLevels> shown = view->DisplayLevelsShown();
        QVERIFY(shown.has_value());
        QVERIFY(shown->black < shown->white);
        QVERIFY2(shown->white <= 65535.0 / 64, qPrintable(QString::number(shown->white)));
        QVERIFY(view->viewport()->grab().toImage() != described);
        QVERIFY2(s.messages.messages.empty(), qPrintable(s.messages.Texts().join('\n')));
    }

    void upAndDownStepThroughTheSolutions() {
        StartedApp s;
        // Peaks of two grains: the recording's and one turned away from it.
        StartFrom(s, m_rec, kTrueDistanceMm);
        s.Params().m_Rot1 = 25;
        s.Params().m_Rot2 = -10;
        s.bar->ValuesToControls();
        s.frame->OnCommand(ID_UPDATE_BAR);
        PeakList peaks = PeaksOfPattern(m_rec.spots);
        const PeakList second = PeaksOfPattern(s.doc->Spots());
        peaks.insert(peaks.end(), second.begin(), second.end());
        std::sort(peaks.begin(), peaks.end(), [](const ObservedPeak& a, const ObservedPeak& b) {
            return a.intensity > b.intensity;
        });
        s.doc->SetPeaks(peaks);

        s.frame->OnCommand(ID_AUTO_INDEX);
        CDlgAutoIndex* index = s.frame->AutoIndex();
        QVERIFY2(index->SolutionCount() >= 2, qPrintable(QString::number(index->SolutionCount())));
        const auto shows = [&](int row) {
            return SamePattern(m_rec.truth, s.doc->m_Run.orient, index->Solution(row).orient,
                               1e-6) &&
                   index->Table()->selectedItems().value(0)->row() == row;
        };
        QVERIFY(shows(0));
        QVERIFY(
            !SamePattern(m_rec.truth, index->Solution(0).orient, index->Solution(1).orient, 1e-3));
        QTest::keyClick(index->Table(), Qt::Key_Down);
        QVERIFY(shows(1));
        QTest::keyClick(index->Table(), Qt::Key_Up);
        QVERIFY(shows(0));
        // A click on a row simulates it too.
        index->Table()->selectRow(1);
        QVERIFY(shows(1));
        QVERIFY2(s.messages.messages.empty(), qPrintable(s.messages.Texts().join('\n')));
    }

    void twoGrainsAreFoundAndDrawnAndTheStrainIsShownAsText() {
        StartedApp s;
        // An image of two silicon grains: the recording's and one turned away from it.
        StartFrom(s, m_rec, kTrueDistanceMm);
        s.Params().m_Rot1 = 25;
        s.Params().m_Rot2 = -10;
        s.bar->ValuesToControls();
        s.frame->OnCommand(ID_UPDATE_BAR);
        const Mat3 secondOrient = s.doc->m_Run.orient;
        PeakList spots = PeaksOfPattern(m_rec.spots);
        const PeakList second = PeaksOfPattern(s.doc->Spots());
        spots.insert(spots.end(), second.begin(), second.end());
        const QString path = m_dir.filePath(QStringLiteral("two-grains.png"));
        WriteSpotsImage(path, spots, m_rec.pixelWidth, m_rec.pixelHeight, m_rec.widthMm);
        StartFrom(s, m_rec, kTrueDistanceMm);
        Import(s, path, m_rec.widthMm);
        s.frame->OnCommand(ID_FIND_SPOTS);
        QVERIFY2(s.doc->Peaks().size() >= 40, qPrintable(QString::number(s.doc->Peaks().size())));

        s.frame->OnCommand(ID_AUTO_INDEX);
        CDlgAutoIndex* index = s.frame->AutoIndex();
        // One grain sought: the single-crystal search, no grain listed or drawn.
        QCOMPARE(Named<QSpinBox>(index, "indexGrains")->value(), 1);
        QVERIFY(index->SolutionCount() >= 1);
        QCOMPARE(index->GrainCount(), 0);
        QVERIFY(!index->GrainTable()->isVisibleTo(index));
        QVERIFY(s.frame->View()->GrainSpotsShown().empty());

        // Further phases: an unreadable file says why and is not listed; one that reads is,
        // until removed.
        const QString bad = m_dir.filePath(QStringLiteral("missing.struct"));
        s.files.paths = {bad};
        QVERIFY(!index->AddPhase());
        QCOMPARE(s.messages.messages.size(), std::size_t{1});
        QVERIFY(s.messages.Texts().front().contains(QStringLiteral("missing.struct")));
        QVERIFY(s.files.requests.back().filter.contains(QStringLiteral("*.cif")));
        QVERIFY(index->PhaseFiles().isEmpty());
        s.messages.messages.clear();
        s.files.paths = {BuiltProgramDir() + QStringLiteral("/GaAs.struct")};
        QVERIFY(index->AddPhase());
        QCOMPARE(Named<QListWidget>(index, "indexPhases")->count(), 1);
        QCOMPARE(Named<QListWidget>(index, "indexPhases")->item(0)->text(),
                 QStringLiteral("GaAs.struct"));
        // Gallium arsenide explains the silicon grain as well: the pattern's own crystal takes
        // it, and the tie is shown.
        QVERIFY(index->Search());
        QVERIFY2(s.messages.messages.empty(), qPrintable(s.messages.Texts().join('\n')));
        QCOMPARE(index->GrainCount(), 1);
        QVERIFY(index->GrainTable()->isVisibleTo(index));
        QCOMPARE(TableRow(index->GrainTable(), 0).value(1),
                 QString::fromStdString(s.Params().m_strCrystalName));
        QCOMPARE(TableRow(index->GrainTable(), 0).value(4), QStringLiteral("GaAs.struct"));
        QCOMPARE(s.frame->View()->GrainSpotsShown().size(), std::size_t{1});
        Named<QPushButton>(index, "indexRemovePhase")->click();
        QVERIFY(index->PhaseFiles().isEmpty());
        QCOMPARE(Named<QListWidget>(index, "indexPhases")->count(), 0);

        // Two grains sought: both found, listed and drawn, each in its colour.
        Named<QSpinBox>(index, "indexGrains")->setValue(2);
        QCOMPARE(s.store.ReadInt(kSettingsSection, setting::kIndexGrains, 0), 2);
        QVERIFY(index->Search());
        QVERIFY2(s.messages.messages.empty(), qPrintable(s.messages.Texts().join('\n')));
        QCOMPARE(index->GrainCount(), 2);
        QVERIFY(index->GrainTable()->isVisibleTo(index));
        QTableWidget* grains = index->GrainTable();
        QCOMPARE(grains->rowCount(), 2);
        QCOMPARE(TableRow(grains, 0).value(0), QStringLiteral("1"));
        QCOMPARE(TableRow(grains, 1).value(0), QStringLiteral("2"));
        QCOMPARE(TableRow(grains, 0).value(1), QString::fromStdString(s.Params().m_strCrystalName));
        QVERIFY(TableRow(grains, 0).value(4).isEmpty());
        // One grain is the recording's, the other the turned one.
        const auto grainIs = [&](int grain, const Mat3& truth) {
            grains->selectRow(grain);
            return SamePattern(m_rec.truth, index->Solution(0).orient, truth, kIndexedDeg * kPi180);
        };
        QVERIFY(grainIs(0, m_rec.orient) != grainIs(1, m_rec.orient));
        QVERIFY(grainIs(0, secondOrient) || grainIs(1, secondOrient));
        // The grain selected is the pattern on show.
        QVERIFY(SamePattern(m_rec.truth, s.doc->m_Run.orient, index->Solution(0).orient, 1e-6));

        const std::vector<GrainSpots>& drawn = s.frame->View()->GrainSpotsShown();
        QCOMPARE(drawn.size(), std::size_t{2});
        const IndexWindowSettings& look = s.frame->IndexSettings();
        const QImage shot = s.frame->View()->viewport()->grab().toImage();
        for (std::size_t g = 0; g < 2; ++g) {
            QVERIFY(!drawn[g].spots.empty());
            const int rgb = look.grainColors[g];
            QCOMPARE(drawn[g].colour.r, (rgb >> 16) & 0xFF);
            QVERIFY2(PixelsOf(shot, rgb) > 50, qPrintable(QString::number(PixelsOf(shot, rgb))));
        }
        // A grain's colour chosen in the display window is kept with the settings and drawn.
        s.frame->OnCommand(ID_IMAGE_DISPLAY);
        QComboBox* colour = Named<QComboBox>(s.frame->ImageDisplay(), "grainColor2");
        colour->setCurrentIndex(colour->findData(0xFFFF00));
        QCOMPARE(s.store.ReadInt(kSettingsSection, "GrainColor2", 0), 0xFFFF00);
        QVERIFY(PixelsOf(s.frame->View()->viewport()->grab().toImage(), 0xFFFF00) > 50);

        // Refine with the strain: the lattice and the tensor in both frames, copied as text.
        grains->selectRow(0);
        s.frame->OnCommand(ID_REFINE);
        CDlgRefine* refine = s.frame->RefineWindow();
        QPlainTextEdit* text = Named<QPlainTextEdit>(refine, "refineStrainText");
        QVERIFY(!text->isVisibleTo(refine));
        Named<QCheckBox>(refine, "refineStrain")->setChecked(true);
        QCOMPARE(s.store.ReadInt(kSettingsSection, setting::kRefineStrain, 0), 1);
        Named<QPushButton>(refine, "refineRun")->click();
        QVERIFY2(s.messages.messages.empty(), qPrintable(s.messages.Texts().join('\n')));
        const RefineResult* result = refine->Result();
        QVERIFY(result && result->strain);
        QVERIFY(text->isVisibleTo(refine));
        QCOMPARE(text->toPlainText(), QString::fromStdString(StrainReportText(*result)));
        QVERIFY(
            text->toPlainText().contains(QStringLiteral("Deviatoric strain, lab frame (1e-3):")));
        QVERIFY(text->toPlainText().contains(
            QStringLiteral("Deviatoric strain, crystal frame (1e-3):")));
        for (const auto& row : result->strain->lab)
            for (double e : row)
                QVERIFY2(std::abs(e) < kUnstrainedLimit, qPrintable(QString::number(e)));
        Named<QPushButton>(refine, "refineCopyStrain")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), text->toPlainText());

        // Applied and taken back: the cell is the crystal's again.
        const double b = s.Params().m_b;
        Named<QPushButton>(refine, "refineApply")->click();
        s.frame->OnCommand(ID_TAKE_BACK_REFINEMENT);
        QCOMPARE(s.Params().m_b, b);
        QVERIFY2(s.messages.messages.empty(), qPrintable(s.messages.Texts().join('\n')));
    }

    void theMinimumMatchedAndThePhasesAreKeptAndReachTheSearch() {
        // A phase file whose path has a space and letters beyond ASCII.
        const QString folder = m_dir.filePath(QStringLiteral("Phasen für später"));
        QVERIFY(QDir().mkpath(folder));
        const QString phase = folder + QStringLiteral("/GaAs ö.struct");
        QVERIFY(QFile::copy(BuiltProgramDir() + QStringLiteral("/GaAs.struct"), phase));
        PeakList peaks = PeaksOfPattern(m_rec.spots);
        peaks.resize(20);

        MemorySettingsStore kept;
        {
            StartedApp s;
            CDlgAutoIndex* first = s.frame->AutoIndex();
            first->show();
            QSpinBox* minMatched = Named<QSpinBox>(first, "indexMinMatched");
            // Until the user sets it, the box shows each search's own default, unstored.
            QCOMPARE(minMatched->value(), IndexOptions{}.minMatched);
            s.files.paths = {phase};
            QVERIFY(first->AddPhase());
            QCOMPARE(minMatched->value(), GrainOptions{}.minMatched);
            QVERIFY(!s.store.Contains(kSettingsSection, setting::kIndexMinMatched));
            minMatched->setValue(21);
            first->close();
            QVERIFY(!first->isVisible());
            kept = s.store;
        }

        // The program started again: the dialog opens with both, and the search asks for more
        // peaks than there are.
        StartedApp again([&kept](MemorySettingsStore& store) { store = kept; });
        StartFrom(again, m_rec, kTrueDistanceMm);
        again.doc->SetPeaks(peaks);
        again.frame->OnCommand(ID_AUTO_INDEX);
        CDlgAutoIndex* index = again.frame->AutoIndex();
        QVERIFY(index->isVisible());
        QCOMPARE(Named<QSpinBox>(index, "indexMinMatched")->value(), 21);
        QCOMPARE(index->PhaseFiles(), QStringList{phase});
        QListWidget* list = Named<QListWidget>(index, "indexPhases");
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QStringLiteral("GaAs ö.struct"));
        const QStringList tooFew{QString::fromStdString(TooFewPeaksMessage(21, 20).text)};
        QCOMPARE(again.messages.Texts(), tooFew);
        QCOMPARE(index->GrainCount(), 0);
        QCOMPARE(index->SolutionCount(), 0);

        // A phase file gone by now stays listed and says so when the search runs.
        QVERIFY(QFile::remove(phase));
        again.messages.messages.clear();
        QVERIFY(!index->Search());
        QCOMPARE(again.messages.messages.size(), std::size_t{1});
        QVERIFY2(again.messages.Texts().front().contains(QStringLiteral("GaAs ö.struct")),
                 qPrintable(again.messages.Texts().front()));
        QCOMPARE(list->count(), 1);

        // Removed, the list is empty with the settings too; the single-crystal search takes the
        // value chosen as well.
        list->setCurrentRow(0);
        Named<QPushButton>(index, "indexRemovePhase")->click();
        QVERIFY(ReadIndexWindowSettings(again.store).phaseFiles.empty());
        again.messages.messages.clear();
        QVERIFY(!index->Search());
        QCOMPARE(again.messages.Texts(), tooFew);
    }

    void findSpotsWithoutAnImageSaysWhatToDo() {
        StartedApp s;
        s.Simulate();
        s.frame->OnCommand(ID_FIND_SPOTS);
        QCOMPARE(s.messages.messages.size(), std::size_t{1});
        QCOMPARE(s.messages.Texts(),
                 QStringList{QString::fromStdString(NoRecordedImageMessage().text)});
        QCOMPARE(s.messages.messages.front().icon, MsgIcon::Exclamation);
        QVERIFY(s.doc->Peaks().empty());
        QVERIFY(!s.frame->Action(ID_SAVE_PEAKS)->isEnabled());
    }
};

QTEST_MAIN(IndexWindowTest)
#include "index_window_test.moc"
