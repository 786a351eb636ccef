/*
 * A scrolling view of the pattern that turns menu commands, mouse clicks and dialogs into changes
 * of the shared parameter set and the document, and repaints after each change. Every paint builds
 * a fresh PatternScene from the document, the parameters and the view's own state, then hands it
 * to PaintPattern with a mapping that carries the scroll offsets. RecomputeScale stores the scale
 * and the total extent that Frame, Scene and UpdateScrollBars all read, so it must run after any
 * change to zoom, calibration or film size. Clicks go through Mapping().ToLogical before any hit
 * test, so they agree with what was drawn. The peak overlay and the grain colours are refreshed
 * from the index settings at each paint.
 */
#include "xelmor/view/xelmor_view.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "xelmor/core/export_layout.h"
#include "xelmor/core/spot_pick.h"
#include "xelmor/core/worker_pool.h"
#include "xelmor/dialogs/dlg_export_image.h"
#include "xelmor/dialogs/dlg_film_size.h"
#include "xelmor/dialogs/dlg_merge_bitmap.h"
#include "xelmor/dialogs/dlg_sel_spot.h"
#include "xelmor/doc/xelmor_doc.h"
#include "xelmor/index/index_texts.h"
#include "xelmor/index/peak_edit.h"
#include "xelmor/index/peak_search.h"
#include "xelmor/panel/full_control_bar.h"
#include "xelmor/tools/dlg_fix_refl_rot.h"
#include "xelmor/tools/dlg_lut.h"
#include "xelmor/ui/commands.h"
#include "xelmor/ui/frame_image.h"
#include "xelmor/ui/run_progress.h"
#include "xelmor/ui/seams.h"
#include "xelmor/view/image_export.h"

namespace xelmor {

namespace {

// The limits of the detector size, mm.
constexpr double kFilmUpper = 5000.0;
constexpr double kFilmLower = 20.0;

// The farthest a spot added by hand is looked for from the point clicked, image pixels.
constexpr int kMaxReachPixels = 100;

// The screen font of this number and above is the system font.
constexpr int kSystemFontNo = 2;

// Flags are stored as ints, so any nonzero value counts as on and becomes 0, and only 0 becomes 1.
int Toggled(int flag) {
    return flag ? 0 : 1;
}

// Where the spot search places the recorded image: its real width on the film centre, where
// the view draws it.
FramePlacement BackPlacement(const CXelmorDoc& doc) {
    // Document widths and run shifts are kept in 0.1 mm and the placement is in mm: m_BackWidth
    // 1500 places an image 150 mm wide.
    return {doc.m_BackWidth / 10, doc.m_Run.runShiftX / 10, doc.m_Run.runShiftY / 10};
}

// Unpacks a 0xRRGGBB int and ignores the top byte: 0x00E000 gives {0, 224, 0}.
Rgb RgbOf(int rgb) {
    return {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
}

} // namespace

CXelmorView::CXelmorView(CXelmorDoc* doc, CParameterSet* params, SettingsStore* settings,
                         QWidget* parent)
    : QAbstractScrollArea(parent), m_pDoc(doc), m_pBar(params), m_pSettings(settings) {
    // The paint covers the whole window itself (film, margins), so nothing is erased first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A document change only needs a repaint; the scale and the scroll ranges depend on the
    // parameters, not the document.
    connect(m_pDoc, &CXelmorDoc::Updated, this, &CXelmorView::OnUpdate);
    // Both label fonts are built before the first scale is set, so a font exists before any paint
    // asks for one.
    CreateIndexFonts(true, true);
    RecomputeScale();
}

// Returns true for each id it handles, including when nothing happens (no look-up-table window, no
// Major marker), and false for any other id.
bool CXelmorView::OnCommand(int id) {
    CParameterSet& p = *m_pBar;
    switch (id) {
    // Display flags only change what is painted, so a repaint is enough. ID_ZOOM_CALIB needs a new
    // scale and new scroll ranges instead.
    case ID_VIEW_CROSSLINE:
        p.m_bCrossline = Toggled(p.m_bCrossline);
        Invalidate();
        return true;
    case ID_VIEW_SPOT000:
        p.m_bShowSpot000 = Toggled(p.m_bShowSpot000);
        Invalidate();
        return true;
    case ID_SHOW_INDEX:
        p.m_bShowIndex = Toggled(p.m_bShowIndex);
        Invalidate();
        return true;
    case ID_ZOOM_CALIB:
        RecomputeScale();
        return true;
    case ID_INVALIDATE_VIEW:
        Invalidate();
        return true;
    case ID_FILM_SIZE:
        OnFilmSize();
        return true;
    case ID_SPOT_SIZE:
        OnSpotSize();
        return true;
    case ID_EXPORT_IMAGE:
        OnExportImage();
        return true;
    case ID_IMPORT_IMAGE:
        OnImportImage();
        return true;
    case ID_FIND_REFLECTION:
        OnFind();
        return true;
    case ID_LUT_MENU:
        if (m_pLUT)
            m_pLUT->ShowTable();
        return true;
    case ID_FINE_ADJUST_LUT:
        // Repaints only while a Major marker is set.
        if (p.m_bMajorSpot)
            Invalidate();
        return true;
    case ID_SET_REFL_TO_POINT:
        OnSetReflToPoint();
        return true;
    case ID_VIEW_PEAKS:
        // The peak and residual switches belong to this view, not to the parameter set.
        ShowPeaks(!m_bShowPeaks);
        return true;
    case ID_VIEW_RESIDUALS:
        ShowResiduals(!m_bShowResiduals);
        return true;
    case ID_FIND_SPOTS:
        FindSpots();
        return true;
    default:
        return false;
    }
}

const IndexWindowSettings& CXelmorView::IndexSettings() const {
    // Built-in defaults stand in when no settings object is attached, so callers can always take a
    // reference.
    return m_pIndexSettings ? *m_pIndexSettings : kIndexWindowDefaults;
}

void CXelmorView::ShowPeaks(bool show) {
    m_bShowPeaks = show;
    Invalidate();
}

void CXelmorView::ShowResiduals(bool show) {
    m_bShowResiduals = show;
    Invalidate();
}

// Returns true only when new peaks were stored. It needs both the decoded image and its frame. The
// lambda writes found and cancelled by reference, and both are read right after RunWithProgress
// returns.
bool CXelmorView::FindSpots() {
    CXelmorDoc& doc = *m_pDoc;
    if (!doc.m_pBackImage || !doc.m_pBackFrame) {
        ShowMessage(this, NoRecordedImageMessage());
        return false;
    }
    // Holding its own shared_ptr keeps the frame alive for the whole search, even if the document
    // replaces its frame meanwhile.
    const std::shared_ptr<const xelmor::Frame> frame = doc.m_pBackFrame;
    const FramePlacement placement = BackPlacement(doc);
    PeakSearchOptions options;
    options.threshold = IndexSettings().spotThreshold;
    PeakSearchResult found;
    bool cancelled = false;
    RunWithProgress(
        window(),
        [&](const RunProgress& progress) {
            WorkerPool pool;
            found = SearchPeaks(frame->View(), placement, options, &pool);
            // The search cannot be stopped half way; a Cancel drops what it found.
            cancelled = !progress(1, 1);
        },
        QStringLiteral("Finding the spots..."));
    if (cancelled)
        return false;
    if (found.peaks.empty()) {
        ShowMessage(this, NoPeaksFoundMessage(doc.m_strBackFile.toStdString()));
        return false;
    }
    // dropped counts peaks that were found but not kept, so the message gets the total and the
    // kept number: 120 kept and 30 dropped reports 150 and 120.
    if (found.dropped > 0)
        ShowMessage(this,
                    PeaksDroppedMessage(found.peaks.size() + found.dropped, found.peaks.size()));
    // The search's polarity is stored with the peaks, and the overlay is switched on so the result
    // is seen at once.
    doc.SetPeaks(std::move(found.peaks), found.inverted);
    ShowPeaks(true);
    return true;
}

// Shift+click toggles a peak. A click within one ring radius of a peak removes the peak PeakNear
// returns; otherwise a new one is added, measured on the image when it can be. Off the film it
// returns false, so the click falls through to spot selection.
bool CXelmorView::EditPeakAt(const LogicalPoint& point) {
    CXelmorDoc& doc = *m_pDoc;
    if (!OnFilm(Frame(), point))
        return false;
    const FilmPoint film = LogicalToFilm(Frame(), point);
    // Film points are in 0.1 mm and the peak list is in mm.
    const double x = film.x / 10, y = film.y / 10;
    PeakList peaks = doc.Peaks();
    // The ring's radius on the film: logical units over logical units per 0.1 mm.
    const double radiusMm = IndexSettings().ringRadius / m_Scale / 10;
    // With ringRadius 25 and m_Scale 0.5 logical units per 0.1 mm, the radius is 25 / 0.5 / 10 = 5
    // mm.
    const int hit = PeakNear(peaks, x, y, radiusMm);
    if (hit >= 0) {
        peaks.erase(peaks.begin() + hit);
    } else {
        // Without an image, or when measuring fails, the peak sits exactly at the clicked point.
        ObservedPeak added;
        added.x = x;
        added.y = y;
        if (doc.m_pBackFrame && doc.m_BackWidth > 0) {
            PointPeakOptions options;
            // The spot may lie anywhere in the ring the user aims with, however small the
            // image's pixels are on the screen.
            const double pixelsPerMm = doc.m_pBackFrame->width / (doc.m_BackWidth / 10);
            // A 5 mm radius on a frame 3000 pixels wide and 150 mm wide (20 px/mm) asks for 100
            // px. Anything above kMaxReachPixels is cut to it, and the options' default reach is
            // the floor.
            options.reach = std::clamp(static_cast<int>(std::ceil(radiusMm * pixelsPerMm)),
                                       options.reach, kMaxReachPixels);
            // When peaks already exist, the new one follows their polarity; with none, the
            // option's default polarity stays.
            if (!doc.Peaks().empty())
                options.polarity = doc.PeaksInverted() ? SpotPolarity::Dark : SpotPolarity::Bright;
            if (const std::optional<ObservedPeak> measured =
                    MeasurePeakAt(doc.m_pBackFrame->View(), BackPlacement(doc), x, y, options))
                added = *measured;
        }
        InsertPeak(peaks, added);
    }
    // The whole list is replaced and the stored polarity is kept.
    doc.SetPeaks(std::move(peaks), doc.PeaksInverted());
    Invalidate();
    return true;
}

void CXelmorView::SetDisplayLevels(const std::optional<DisplayLevels>& levels) {
    // Equal levels, including both empty, change nothing. Otherwise the display image is dropped
    // so ShownBackImage rebuilds it at the next paint.
    if (levels == m_DisplayLevels)
        return;
    m_DisplayLevels = levels;
    m_DisplayImage = QImage();
    m_pDisplayFrame.reset();
    Invalidate();
}

// Without levels, or without a frame to remap, this is the document's own image. Otherwise it is a
// display image made from the frame at the chosen levels. When that comes out null, the document's
// image is used.
const QImage* CXelmorView::ShownBackImage() {
    const CXelmorDoc& doc = *m_pDoc;
    if (!doc.m_pBackImage || doc.m_pBackImage->isNull())
        return nullptr;
    if (!m_DisplayLevels || !doc.m_pBackFrame)
        return doc.m_pBackImage.get();
    // The cache is tied to the frame pointer, so a new frame object from an import forces a
    // rebuild even if its pixels are equal.
    if (m_pDisplayFrame != doc.m_pBackFrame || m_DisplayImage.isNull()) {
        m_DisplayImage = DisplayImageOf(doc.m_pBackFrame->View(), *m_DisplayLevels);
        m_pDisplayFrame = doc.m_pBackFrame;
    }
    return m_DisplayImage.isNull() ? doc.m_pBackImage.get() : &m_DisplayImage;
}

void CXelmorView::OnUpdate() {
    Invalidate();
}

// Frame, Scene and UpdateScrollBars all read m_Scale and the total extent stored here.
void CXelmorView::RecomputeScale() {
    m_Scale = ViewScale(m_pBar->m_nZoom, m_pBar->m_CalibFactor);
    const ViewFrame extent = ViewExtent(m_Scale, m_pBar->m_FilmWidth, m_pBar->m_FilmHeight);
    m_TotalWidth = extent.width;
    m_TotalHeight = extent.height;
    UpdateScrollBars();
    Invalidate();
}

// Rebuilds the screen font, the print font or both. Each slot is reset first, so a failed font
// leaves the slot empty rather than stale, and a message is shown.
void CXelmorView::CreateIndexFonts(bool screen, bool print) {
    const CParameterSet& p = *m_pBar;
    if (screen) {
        m_pScreenFont.reset();
        // Screen font numbers at or above kSystemFontNo leave m_pScreenFont empty, so Scene passes
        // null and the system font is used.
        if (p.m_FontNoScreen < kSystemFontNo) {
            const std::string_view face = IndexFontFace(p.m_FontNoScreen);
            m_pScreenFont =
                CreateIndexFont(face, static_cast<int>(p.m_FontHeightScreen * p.m_CalibFactor));
            if (!m_pScreenFont)
                ShowMessage(this, FontFailureMessage(face));
        }
    }
    if (print) {
        m_pPrintFont.reset();
        const std::string_view face = IndexFontFace(p.m_FontNoPrint);
        m_pPrintFont = CreateIndexFont(face, p.m_FontHeightPrint);
        if (!m_pPrintFont)
            ShowMessage(this, FontFailureMessage(face));
    }
    Invalidate();
}

ViewFrame CXelmorView::Frame() const {
    ViewFrame f;
    f.scale = m_Scale;
    f.width = m_TotalWidth;
    f.height = m_TotalHeight;
    f.shiftX = m_pDoc->m_Run.runShiftX;
    f.shiftY = m_pDoc->m_Run.runShiftY;
    return f;
}

// The scene points into the document and this view, so it is meant for the paint or hit test that
// builds it.
PatternScene CXelmorView::Scene() const {
    PatternScene s;
    s.params = m_pBar;
    s.spots = &m_pDoc->Spots();
    s.selSpot = m_pDoc->m_nSelSpot;
    s.frame.scale = m_Scale;
    s.frame.width = m_TotalWidth;
    s.frame.height = m_TotalHeight;
    s.frame.shiftX = m_pDoc->m_Run.runShiftX;
    s.frame.shiftY = m_pDoc->m_Run.runShiftY;
    s.spot000X = m_pDoc->m_Run.spot000X;
    s.spot000Y = m_pDoc->m_Run.spot000Y;
    s.merge1 = &m_pDoc->m_Merge1;
    s.merge2 = &m_pDoc->m_Merge2;
    // This is the document's raw image; paintEvent swaps in the levelled, size-cached copy.
    s.backImage = m_pDoc->m_pBackImage.get();
    s.backWidth = m_pDoc->m_BackWidth;
    s.backHeight = m_pDoc->m_BackHeight;
    s.labelFont = m_pScreenFont ? &*m_pScreenFont : nullptr;
    // The overlay is passed only when peaks exist and either display is on. m_Overlay is filled in
    // paintEvent, so a Scene built elsewhere sees the values of the last paint.
    if ((m_bShowPeaks || m_bShowResiduals) && !m_pDoc->Peaks().empty())
        s.peaks = &m_Overlay;
    if (!m_Grains.empty())
        s.grains = &m_Grains;
    return s;
}

DeviceMapping CXelmorView::Mapping() const {
    // Scroll values become a negative origin: scrolled 200 px right, the content's left edge lands
    // at device x -200.
    return MappingOf(*viewport(),
                     QPoint(-horizontalScrollBar()->value(), -verticalScrollBar()->value()));
}

QRect CXelmorView::FilmOnScreen() const {
    // The film rectangle in device pixels, clipped to the viewport, then moved to global screen
    // coordinates. It is empty when the film is scrolled out of sight.
    const DeviceRect d = ToDevice(Mapping(), FilmRect(m_TotalWidth, m_TotalHeight));
    const QRect shown = QRect(d.x, d.y, d.width, d.height) & viewport()->rect();
    return QRect(viewport()->mapToGlobal(shown.topLeft()), shown.size());
}

// Grain colours cycle through the settings' list: with 4 colours, the fifth grain (index 4) takes
// the first. The list size is the divisor, so it must not be empty.
void CXelmorView::SetGrainSpots(std::vector<std::vector<CDot>> grains) {
    const IndexWindowSettings& look = IndexSettings();
    m_Grains.clear();
    for (std::size_t i = 0; i < grains.size(); ++i)
        m_Grains.push_back(
            {std::move(grains[i]), RgbOf(look.grainColors[i % look.grainColors.size()])});
    viewport()->update();
}

// Refreshes the overlay and grain colours from the settings at each paint, so edited settings show
// on the next repaint. It then builds the scene, swaps in the image to draw, and paints only
// inside the damaged rectangle.
void CXelmorView::paintEvent(QPaintEvent* event) {
    // A pattern whose intensity scale was reset (a new crystal or geometry) is not drawn with
    // its stale spots.
    if (m_pBar->m_Isat <= 0 && !m_pDoc->Spots().empty())
        m_pDoc->Spots().clear();
    QPainter painter(viewport());
    painter.setClipRect(event->rect());
    const IndexWindowSettings& look = IndexSettings();
    // The overlay points at the document's live peak list; Scene attaches it only when peaks are
    // shown.
    m_Overlay.peaks = &m_pDoc->Peaks();
    // A match is set only for residuals, because the painter draws residual lines and crosses
    // whenever match is non-null.
    m_Overlay.match = m_bShowResiduals ? m_pDoc->PeakMatch() : nullptr;
    m_Overlay.ring = RgbOf(look.peakColor);
    m_Overlay.unmatched = RgbOf(look.unmatchedColor);
    m_Overlay.residual = RgbOf(look.residualColor);
    m_Overlay.ringRadius = look.ringRadius;
    m_Overlay.residualScale = look.residualScale;
    for (std::size_t i = 0; i < m_Grains.size(); ++i)
        m_Grains[i].colour = RgbOf(look.grainColors[i % look.grainColors.size()]);
    PatternScene scene = Scene();
    scene.backImage = ShownBackImage();
    const DeviceMapping map = Mapping();
    if (scene.backImage && !scene.backImage->isNull()) {
        // The copy at the shown size: a repaint then only copies pixels.
        const DeviceRect d =
            ToDevice(map, BackImageRect(scene.frame, scene.backWidth, scene.backHeight));
        scene.backImage = m_BackCache.For(*scene.backImage, QSize(d.width, d.height));
    }
    PaintPattern(painter, scene, map);
}

void CXelmorView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The scroll ranges are the content size minus the viewport size, so they change with each
    // resize.
    UpdateScrollBars();
}

void CXelmorView::scrollContentsBy(int dx, int dy) {
    // The mapping only moves by whole pixels, so the drawn part can be moved as it is.
    viewport()->scroll(dx, dy);
}

void CXelmorView::mousePressEvent(QMouseEvent* event) {
    // Left and right presses are consumed by the handlers below, which call the base class
    // themselves. Other buttons go straight to the base class.
    if (event->button() == Qt::LeftButton) {
        OnLeftButtonDown(event);
        return;
    }
    if (event->button() == Qt::RightButton) {
        OnRightButtonDown(event);
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

// Selects the spot under the click or clears the selection, and then clears both look-up-table
// markers.
void CXelmorView::OnLeftButtonDown(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const LogicalPoint point = Mapping().ToLogical(at.x(), at.y());
    // Shift + click edits the peaks while they are shown; otherwise it is a plain click.
    if ((event->modifiers() & Qt::ShiftModifier) && (m_bShowPeaks || m_bShowResiduals) &&
        EditPeakAt(point))
        return;
    const std::vector<CDot>& spots = m_pDoc->Spots();
    if (spots.empty())
        return;
    CParameterSet& p = *m_pBar;
    const int prev = m_pDoc->m_nSelSpot;
    // hit is -1 when no spot's box of the given spot size contains the point.
    const int hit = HitSpot(spots, Frame(), p.m_SpotWidth, p.m_SpotHeight, point);
    // The selected spot clicked again: nothing changes and nothing is redrawn.
    if (hit >= 0 && hit == prev)
        return;
    m_pDoc->m_nSelSpot = hit;
    if (hit >= 0) {
        ShowSelection(&spots[static_cast<std::size_t>(hit)]);
    } else {
        // Empty film with nothing selected and no marker: nothing to take away.
        if (prev < 0 && !p.m_bMajorSpot) {
            QAbstractScrollArea::mousePressEvent(event);
            return;
        }
        ShowSelection(nullptr);
    }
    // A left click removes both look-up-table markers.
    p.m_bSecondSpot = 0;
    p.m_bMajorSpot = 0;
    Invalidate();
    QAbstractScrollArea::mousePressEvent(event);
}

// The selected-spot window and the control bar are both optional; a null spot clears both.
void CXelmorView::ShowSelection(const CDot* spot) {
    if (m_pSelSpot)
        m_pSelSpot->ShowSpot(spot, m_pBar->m_Isat);
    if (!m_pControlBar)
        return;
    if (spot)
        m_pControlBar->ShowSelectedSpot(QString::fromStdString(SpotReflectionText(*spot)),
                                        QString::fromStdString(SpotWavelengthText(*spot)));
    else
        m_pControlBar->ClearSelectedSpot();
}

// A right click on the film, with a pattern present, sets the Major marker there and opens a menu.
// Ctrl+right click sets the Second marker instead, but only when a Major one already exists. Both
// markers are stored in film units from LogicalToFilm.
void CXelmorView::OnRightButtonDown(QMouseEvent* event) {
    CParameterSet& p = *m_pBar;
    const QPoint at = event->position().toPoint();
    const LogicalPoint point = Mapping().ToLogical(at.x(), at.y());
    if (m_pDoc->Spots().empty() || !OnFilm(Frame(), point)) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const FilmPoint film = LogicalToFilm(Frame(), point);
    if (event->modifiers() & Qt::ControlModifier) {
        // The 2nd spot needs a Major spot first.
        if (p.m_bMajorSpot) {
            p.m_bSecondSpot = 1;
            p.m_SecondX = film.x;
            p.m_SecondY = film.y;
            Invalidate();
            if (m_pLUT) {
                m_pLUT->ShowTable();
                m_pLUT->SecondPosition()->setText(
                    QString::fromStdString(MarkerPositionText(p.m_SecondX, p.m_SecondY)));
            }
        }
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // A new Major marker drops any Second marker, which was placed relative to the old one.
    p.m_bSecondSpot = 0;
    // The marker and a selected spot are not shown together, so the selection is cleared.
    if (m_pDoc->m_nSelSpot >= 0) {
        m_pDoc->m_nSelSpot = -1;
        ShowSelection(nullptr);
    }
    p.m_bMajorSpot = 1;
    p.m_MajorX = film.x;
    p.m_MajorY = film.y;
    Invalidate();
    if (m_pLUT)
        m_pLUT->MajorPosition()->setText(
            QString::fromStdString(MarkerPositionText(p.m_MajorX, p.m_MajorY)));

    // The menu offers the rotation about a reflection at this point and shows where it is.
    delete m_pContextMenu;
    // The previous menu is deleted first, so at most one lives at a time. Deleting null on the
    // first click does nothing.
    m_pContextMenu = new QMenu(this);
    QAction* fix = m_pContextMenu->addAction(QStringLiteral("&Set a Reflection to this Point"));
    // The menu goes through OnCommand, so it acts the same as the command id.
    connect(fix, &QAction::triggered, this, [this] { OnCommand(ID_SET_REFL_TO_POINT); });
    QAction* where =
        m_pContextMenu->addAction(QString::fromStdString(MarkerMenuText(p.m_MajorX, p.m_MajorY)));
    where->setEnabled(false);
    // The menu opens 15 px right of and 5 px below the cursor, so the marker stays visible.
    m_pContextMenu->popup(event->globalPosition().toPoint() + QPoint(15, 5));
    QAbstractScrollArea::mousePressEvent(event);
}

void CXelmorView::OnSetReflToPoint() {
    CFullControlBar* bar = m_pControlBar;
    // The dialog gets two callbacks: one zeroes the rotations on the control bar when there is
    // one, the other repaints this view. The bar is captured as a pointer value.
    CDlgFixReflRot dialog(
        m_pBar,
        [bar] {
            if (bar)
                bar->ZeroRotationsAndUpdate();
        },
        [this] { Invalidate(); }, this);
    RunModal(dialog);
}

// Finds the reflection typed in the control bar. With no pattern, a typed text is refused and
// cleared; with an empty box, the user is prompted and the box is focused. When nothing is found,
// the selection is cleared; otherwise the matching spot is selected.
void CXelmorView::OnFind() {
    if (!m_pControlBar)
        return;
    const QString text = m_pControlBar->ReflectionText();
    const std::vector<CDot>& spots = m_pDoc->Spots();
    if (spots.empty()) {
        if (!text.isEmpty()) {
            ShowMessage(this, NoPatternYetMessage());
            m_pControlBar->SetReflectionText(QString());
        }
        return;
    }
    if (text.isEmpty()) {
        ShowMessage(this, EnterReflectionMessage());
        m_pControlBar->FocusReflection();
        return;
    }
    const ReflectionQuery query = ParseReflectionQuery(text.toStdString());
    const ReflectionMatch match = FindReflection(spots, query);
    // A negative spot index means no spot matches the query.
    if (match.spot < 0) {
        ShowMessage(this, ReflectionNotFoundMessage(query));
        if (m_pDoc->m_nSelSpot >= 0) {
            m_pDoc->m_nSelSpot = -1;
            ShowSelection(nullptr);
            Invalidate();
        }
        return;
    }
    m_pDoc->m_nSelSpot = match.spot;
    ShowSelection(&spots[static_cast<std::size_t>(match.spot)]);
    // A higher order than the one the box now shows: the details tell which orders there are.
    if (match.harmonic > 0 && m_pSelSpot) {
        m_pSelSpot->show();
        m_pSelSpot->raise();
    }
    Invalidate();
}

void CXelmorView::mouseDoubleClickEvent(QMouseEvent* event) {
    const int sel = m_pDoc->m_nSelSpot;
    // The bounds check keeps a selection index left over from a replaced spot list from opening
    // the window.
    if (event->button() == Qt::LeftButton && m_pSelSpot && sel >= 0 &&
        sel < static_cast<int>(m_pDoc->Spots().size())) {
        m_pSelSpot->show();
        m_pSelSpot->raise();
    }
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void CXelmorView::Invalidate() {
    viewport()->update();
}

// The range is the content size minus the page, never below 0, so content smaller than the
// viewport does not scroll. Content 2000 px wide in an 800 px viewport gives range 0 to 1200, page
// 800 and step 20.
void CXelmorView::UpdateScrollBars() {
    const DeviceMapping map = MappingOf(*viewport());
    const int width = map.X(m_TotalWidth), height = map.Y(-m_TotalHeight);
    const QSize page = viewport()->size();
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, std::max(0, width - page.width()));
    h->setPageStep(page.width());
    h->setSingleStep(std::max(1, width / 100));
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, std::max(0, height - page.height()));
    v->setPageStep(page.height());
    v->setSingleStep(std::max(1, height / 100));
}

// The dialog works in mm and the parameters in 0.1 mm. The new size is applied and the scale
// recomputed before the document recomputes. If the geometry is set and that update fails, the
// film size, the export width and the scale are put back.
void CXelmorView::OnFilmSize() {
    CParameterSet& p = *m_pBar;
    SizeDialogValues in;
    in.upper = kFilmUpper;
    in.lower = kFilmLower;
    in.width = p.m_FilmWidth / 10;
    in.height = p.m_FilmHeight / 10;
    CDlgFilmSize dialog(in, m_pSettings, this);
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    const SizeDialogValues& out = dialog.Values();
    const int exportWidth = m_ExportWidth;
    const double width = p.m_FilmWidth, height = p.m_FilmHeight;
    // This runs before m_FilmWidth is overwritten, because it reads the old width.
    m_ExportWidth = RescaledExportWidth(m_ExportWidth, out.width * 10, p.m_FilmWidth);
    p.m_FilmWidth = out.width * 10;
    p.m_FilmHeight = out.height * 10;
    RecomputeScale();
    if (p.m_bGeometrySet && !m_pDoc->OnUpdateBarToApp()) {
        // The run was cancelled: the pattern on show keeps its film.
        m_ExportWidth = exportWidth;
        p.m_FilmWidth = width;
        p.m_FilmHeight = height;
        RecomputeScale();
    }
}

// Uses the same dialog in spot mode. The spot size sets both the drawn spots and the HitSpot
// boxes, so a repaint is enough.
void CXelmorView::OnSpotSize() {
    CParameterSet& p = *m_pBar;
    SizeDialogValues in;
    in.spotMode = true;
    in.width = p.m_SpotWidth / 10;
    in.height = p.m_SpotHeight / 10;
    CDlgFilmSize dialog(in, m_pSettings, this);
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    p.m_SpotWidth = dialog.Values().width * 10;
    p.m_SpotHeight = dialog.Values().height * 10;
    Invalidate();
}

// Proposes the export settings, stores whatever the dialog returns in view members and parameters
// (even if the save is then cancelled), and hands a scene built from the document to
// ExportPatternImage.
void CXelmorView::OnExportImage() {
    CParameterSet& p = *m_pBar;
    const CXelmorDoc& doc = *m_pDoc;
    ExportDialogValues in;
    in.width = ProposedExportWidth(m_ExportWidth, p.m_FilmWidth);
    // The export keeps the film's height-to-width ratio; ExportHeight derives the height from the
    // chosen width.
    in.ratio = p.m_FilmHeight / p.m_FilmWidth;
    in.colorDepth = 1;
    in.plotIndices = p.m_bShowIndex;
    in.whiteSpaceSep = m_bWhiteSpaceSep;
    in.fontNo = p.m_FontNoBmp;
    in.fontHeight = p.m_FontHeightBmp;
    in.xOffset = p.m_FontXoffsetBmp;
    in.yOffset = p.m_FontYoffsetBmp;
    // Truncate is a fraction and the dialog shows percent: 0.05 shows as 5 and comes back as 0.05.
    in.ignorePct = p.m_Truncate * 100;
    in.sortMerged = m_bSortMerged;
    in.showInfo = m_bShowInfo;
    in.sortAvailable = !doc.m_Merge1.records.empty() || !doc.m_Merge2.records.empty();
    CDlgExportImage dialog(in, this);
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    const ExportDialogValues& out = dialog.Values();
    m_ExportWidth = out.width;
    m_bExportIndices = out.plotIndices;
    m_ExportHeight = ExportHeight(out.width, in.ratio);
    m_bShowInfo = out.showInfo;
    m_bSortMerged = out.sortMerged;
    // The font settings are kept only when indices are plotted.
    if (out.plotIndices) {
        p.m_FontNoBmp = out.fontNo;
        m_bWhiteSpaceSep = out.whiteSpaceSep;
        p.m_FontHeightBmp = out.fontHeight;
        p.m_FontXoffsetBmp = out.xOffset;
        p.m_FontYoffsetBmp = out.yOffset;
        m_ExportIgnoreBelow = out.ignorePct / 100;
    }
    const QString path = Files().Save(
        this, QStringLiteral("Export Laue pattern to an image file"),
        QStringLiteral("Tiff Files (*.tif)|*.tif|Bitmap Files (*.bmp)|*.bmp|JEPG Files "
                       "(*.jpg)|*.jpg||"),
        QStringLiteral("tif"), QString(), QString());
    if (path.isEmpty())
        return;

    ExportImageScene scene;
    scene.params = m_pBar;
    scene.spots = &doc.Spots();
    scene.runShiftX = doc.m_Run.runShiftX;
    scene.runShiftY = doc.m_Run.runShiftY;
    scene.spot000X = doc.m_Run.spot000X;
    scene.spot000Y = doc.m_Run.spot000Y;
    scene.merge1 = &doc.m_Merge1;
    scene.merge2 = &doc.m_Merge2;
    scene.backImage = doc.m_pBackImage.get();
    scene.backWidth = doc.m_BackWidth;
    scene.backHeight = doc.m_BackHeight;
    ExportImageSettings settings;
    settings.width = m_ExportWidth;
    settings.height = m_ExportHeight;
    // Colour depth 0 means 16 bits; the dialog is offered 1.
    settings.sixteenBit = out.colorDepth == 0;
    settings.indices = m_bExportIndices != 0;
    settings.whiteSpaceSep = m_bWhiteSpaceSep != 0;
    settings.ignoreBelow = m_ExportIgnoreBelow;
    settings.showInfo = m_bShowInfo != 0;
    settings.sortMerged = m_bSortMerged != 0;
    // The wait cursor is restored whatever the result. The export returns a message only on
    // failure.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::optional<Message> failed = ExportPatternImage(scene, settings, path);
    QApplication::restoreOverrideCursor();
    if (failed)
        ShowMessage(this, *failed);
}

// Opens the dialog filled with the current image. On accept, a new image replaces all the image
// fields. The same file name keeps the image but takes the new real size. An empty file name
// removes the image.
void CXelmorView::OnImportImage() {
    CXelmorDoc& doc = *m_pDoc;
    RecordedImageValues in;
    if (doc.m_pBackImage) {
        in.fileName = doc.m_strBackFile;
        in.pixelWidth = doc.m_BackPixelWidth;
        in.pixelHeight = doc.m_BackPixelHeight;
        in.realWidth = doc.m_BackWidth / 10;
        in.path = doc.m_strBackPath;
        in.frameIndex = doc.m_nBackFrame;
        in.frameCount = doc.m_nBackFrames;
    }
    CDlgMergeBitmap dialog(in, m_pSettings, this);
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    const RecordedImageValues& out = dialog.Values();
    const double oldWidth = doc.m_BackWidth;
    const bool hadImage = doc.m_pBackImage != nullptr;
    const bool newImage = dialog.HasNewImage();
    if (newImage) {
        doc.m_pBackImage = dialog.TakeImage();
        doc.m_pBackFrame = dialog.TakeFrame();
        doc.m_strBackFile = out.fileName;
        doc.m_BackPixelWidth = out.pixelWidth;
        doc.m_BackPixelHeight = out.pixelHeight;
        doc.m_BackWidth = out.realWidth * 10;
        // The height comes from the dialog's aspect: 150 mm at aspect 0.8 stores 1500 and 1200, in
        // 0.1 mm.
        doc.m_BackHeight = dialog.Aspect() * out.realWidth * 10;
        doc.m_strBackPath = out.path;
        doc.m_nBackFrame = out.frameIndex;
        doc.m_nBackFrames = out.frameCount;
    } else if (!out.fileName.isEmpty()) {
        doc.m_BackWidth = out.realWidth * 10;
        doc.m_BackHeight = dialog.Aspect() * out.realWidth * 10;
    } else {
        doc.m_pBackImage.reset();
        doc.m_pBackFrame.reset();
        doc.m_strBackFile.clear();
        doc.m_BackPixelWidth = doc.m_BackPixelHeight = 0;
        doc.m_BackWidth = doc.m_BackHeight = 0;
        doc.m_strBackPath.clear();
        doc.m_nBackFrame = doc.m_nBackFrames = 0;
    }
    // Peaks found on another image, or on this one at another size, lie elsewhere now.
    if (hadImage && (newImage || doc.m_BackWidth != oldWidth || !doc.m_pBackImage) &&
        !doc.Peaks().empty())
        doc.SetPeaks({});
    Invalidate();
    // Emitted after every accepted dialog, whether or not the image changed.
    emit RecordedImageChanged();
}

} // namespace xelmor
