/*
 * The main window of the program. It places the stored outer rectangle, docks the control panel,
 * sets the view in the centre and creates the tool dialogs hidden, then builds its menus from the
 * command table. Every command, whether from a menu, a key, the panel or a tool, passes through
 * OnCommand. OnCommand refuses disabled ids, hands each id to its owner (the application, the
 * frame, the document, the view or the panel) and then refreshes the enabled and checked state of
 * every action. Document signals keep the panel, the view and the tools current. On close the
 * window stores its placement and other exit values, and after the first show an event filter
 * corrects the outer size once the frame margins are known.
 */
#include "xelmor/app/main_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>

#include <array>

#include "xelmor/app/about_dlg.h"
#include "xelmor/app/xelmor_app.h"
#include "xelmor/core/calculators.h"
#include "xelmor/dialogs/dlg_angles.h"
#include "xelmor/dialogs/dlg_calib_zoom.h"
#include "xelmor/dialogs/dlg_equation.h"
#include "xelmor/dialogs/dlg_index_font.h"
#include "xelmor/dialogs/dlg_sel_spot.h"
#include "xelmor/dialogs/dlg_unit_convert.h"
#include "xelmor/doc/xelmor_doc.h"
#include "xelmor/index/index_texts.h"
#include "xelmor/panel/full_control_bar.h"
#include "xelmor/tools/dlg_auto_index.h"
#include "xelmor/tools/dlg_image_display.h"
#include "xelmor/tools/dlg_lut.h"
#include "xelmor/tools/dlg_refine.h"
#include "xelmor/ui/commands.h"
#include "xelmor/ui/seams.h"
#include "xelmor/ui/tool_placement.h"
#include "xelmor/view/xelmor_view.h"

namespace xelmor {

namespace {

// Pairs a command id with the colour index that the parameter set stores.
struct ColorItem {
    int id;
    int color;
};

// Spot colours 0 black, 1 blue, 2 red; label colours 0 black, 1 blue, 2 red, 3 white.
constexpr std::array kSpotColors{ColorItem{ID_SPOT_COLOR_RED, 2}, ColorItem{ID_SPOT_COLOR_BLUE, 1},
                                 ColorItem{ID_SPOT_COLOR_BLACK, 0}};
constexpr std::array kFontColors{ColorItem{ID_FONT_COLOR_BLACK, 0},
                                 ColorItem{ID_FONT_COLOR_BLUE, 1}, ColorItem{ID_FONT_COLOR_RED, 2},
                                 ColorItem{ID_FONT_COLOR_WHITE, 3}};

// Returns nullptr when the id is not a colour command. The same search both marks colour actions
// checkable and routes them in OnFrameCommand.
template <std::size_t N> const ColorItem* FindColor(const std::array<ColorItem, N>& items, int id) {
    for (const ColorItem& c : items)
        if (c.id == id)
            return &c;
    return nullptr;
}

// The window title of the document's title.
QString FrameTitle(const QString& docTitle) {
    // A document titled "X" gives "X - Xelmorscope".
    return docTitle + QStringLiteral(" - Xelmorscope");
}

// How long after the first show the window may still learn the size of its frame.
constexpr int kFrameSettleMs = 1000;

} // namespace

// The order of steps matters. CreateIndexTools needs the view and the look-up table built above
// it. BuildMenus must come before the first UpdateCommandUI, which uses the colour actions without
// a null check. The ParametersChanged handler below uses the refine and image tools that
// CreateIndexTools makes.
CMainFrame::CMainFrame(CXelmorApp& app, QWidget* parent)
    : QMainWindow(parent), m_app(app), m_pDoc(app.Document()) {
    setWindowIcon(XelmorIcon());
    CParameterSet* params = &app.m_Params;

    // The stored placement describes the outer window, frame and title bar included.
    const MainFramePlacement place = ReadFramePlacement(app.Settings());
    // A maximised window leaves m_wantedOuter invalid, so the event filter never adjusts it.
    if (place.maximised) {
        setWindowState(Qt::WindowMaximized);
    } else {
        // move places the frame, but resize sets the inner size, so the outer rectangle is too
        // large by the frame margins. m_wantedOuter keeps the stored rectangle so that
        // FitOuterSize can take the margins off later.
        m_wantedOuter = QRect(place.x, place.y, place.cx, place.cy);
        move(place.x, place.y); // a window's position is that of its frame
        resize(place.cx, place.cy);
    }

    // The control panel, docked on the left; it may move to the right or float.
    m_pBar = new CFullControlBar(params, &app.Settings(), this);
    m_pDock = new QDockWidget(QStringLiteral("Xelmor Control Panel"), this);
    m_pDock->setObjectName(QStringLiteral("dockControlPanel"));
    m_pDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    m_pDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                         QDockWidget::DockWidgetFloatable);
    m_pDock->setWidget(m_pBar);
    addDockWidget(Qt::LeftDockWidgetArea, m_pDock);
    // The panel's commands go through OnCommand, so they pass the same enable check as menu items.
    m_pBar->SetCommandTarget([this](int id) { OnCommand(id); });
    m_pDoc->SetApplyOrientation([this] { m_pBar->ZeroRotationsAndUpdate(); });
    m_pBar->SetFolders(&app.m_strDirCrystal, &app.m_strDirSpectrum, app.m_strProgramDir);

    m_pView = new CXelmorView(m_pDoc, params, &app.Settings(), this);
    setCentralWidget(m_pView);

    // The spot details, hidden until "&More..." or a double click shows them; closing the
    // dialog only hides it.
    m_pSelSpot = new CDlgSelSpot(this);
    m_pSelSpot->hide();
    m_pBar->SetSpotDialog(m_pSelSpot);

    // The look-up table, hidden until asked for; it keeps its contents while hidden.
    m_pLUT = new CDlgLUT(this);
    m_pLUT->hide();
    m_pLUT->SetParameters(params);
    m_pLUT->SetCommandTarget([this](int id) { OnCommand(id); });
    m_pLUT->SetControlPanel(m_pBar);
    m_pLUT->SetProgramDir(app.m_strProgramDir);

    // The unit converter, hidden until asked for, with degree and wavelength editable; it keeps
    // its fields while hidden.
    m_pUnitConvert = new CDlgUnitConvert(1, 0, this);
    m_pUnitConvert->hide();
    // A spot chosen in the view is reported to the panel, the spot dialog and the look-up table.
    m_pView->SetSelectionTargets(m_pBar, m_pSelSpot, m_pLUT);

    CreateIndexTools();
    BuildMenus();

    connect(m_pDoc, &CXelmorDoc::TitleChanged, this, &CMainFrame::OnTitleChanged);
    connect(m_pDoc, &CXelmorDoc::Updated, this, [this] {
        m_pView->OnUpdate();
        UpdateCommandUI();
    });
    connect(m_pDoc, &CXelmorDoc::SpotCountChanged, m_pBar, &CFullControlBar::SetSpotCountText);
    connect(m_pDoc, &CXelmorDoc::ParametersChanged, m_pBar, &CFullControlBar::ValuesToControls);
    connect(m_pDoc, &CXelmorDoc::LevelsChanged, m_pBar, &CFullControlBar::ShowLevels);
    connect(m_pDoc, &CXelmorDoc::RunCancelled, m_pBar, &CFullControlBar::OnRunCancelled);
    connect(m_pDoc, &CXelmorDoc::SelectionCleared, m_pBar, &CFullControlBar::ClearSelectedSpot);
    connect(m_pDoc, &CXelmorDoc::SelectionCleared, m_pSelSpot, &CDlgSelSpot::Clear);
    connect(m_pDock, &QDockWidget::visibilityChanged, this, [this] { UpdateCommandUI(); });
    connect(m_pDoc, &CXelmorDoc::PeaksChanged, this, [this] {
        m_pLUT->OnPeaksChanged();
        UpdateCommandUI();
    });
    connect(m_pDoc, &CXelmorDoc::PeakMatchChanged, this, &CMainFrame::ShowPeakStatus);
    // A new or opened document has nothing of the last refinement to take back, and may have
    // lost its recorded image.
    connect(m_pDoc, &CXelmorDoc::ParametersChanged, this, [this] {
        m_pRefine->Forget();
        m_pView->SetGrainSpots({});
        m_pImageDisplay->SetFrame(m_pDoc->m_pBackFrame, m_pDoc->m_strBackFile);
    });
    // The title is set once here, because a document that already exists sends no TitleChanged.
    OnTitleChanged(m_pDoc->Title());

    // The frame's size is known once the window system has shown it.
    winId();
    windowHandle()->installEventFilter(this);
    UpdateCommandUI();
}

CMainFrame::~CMainFrame() {
    // Closing the window while it is destroyed hides the dock and may expose the window; by
    // then the menu items are gone.
    disconnect(m_pDock, nullptr, this, nullptr);
    disconnect(m_pDoc, nullptr, this, nullptr);
    // The window handle may already be gone, so the filter is removed only when it exists.
    if (QWindow* window = windowHandle())
        window->removeEventFilter(this);
}

void CMainFrame::CreateIndexTools() {
    // The address of m_IndexSettings goes to the view, the image display, the auto-index and
    // refine dialogs, and the look-up table's radius function; all of them read it later rather
    // than copy it.
    m_IndexSettings = ReadIndexWindowSettings(m_app.Settings());
    CParameterSet* params = &m_app.m_Params;
    m_pView->SetIndexSettings(&m_IndexSettings);
    m_pDoc->SetMatchRadius(m_IndexSettings.matchRadiusMm);

    // The auto-index and refine tools share these hooks. The simulate hook runs a changed
    // parameter set through SimulateWith and reports whether the run went ahead.
    IndexHooks hooks;
    hooks.checkInputs = [this] { return m_pBar->CheckInputs(); };
    hooks.peaks = [this] { return &m_pDoc->Peaks(); };
    hooks.findSpots = [this] { return m_pView->FindSpots(); };
    hooks.simulate = [this](const std::function<void(CParameterSet&)>& change) {
        return SimulateWith(change);
    };

    // The tool windows stay hidden until asked for and keep their contents while hidden.
    m_pImageDisplay = new CDlgImageDisplay(&m_IndexSettings, &m_app.Settings(), this);
    m_pImageDisplay->hide();
    connect(m_pImageDisplay, &CDlgImageDisplay::LevelsChanged, this,
            [this] { m_pView->SetDisplayLevels(m_pImageDisplay->Levels()); });
    connect(m_pImageDisplay, &CDlgImageDisplay::PeakLookChanged, this,
            [this] { OnCommand(ID_INVALIDATE_VIEW); });
    connect(m_pImageDisplay, &CDlgImageDisplay::FindSpotsRequested, this,
            [this] { OnCommand(ID_FIND_SPOTS); });
    connect(m_pView, &CXelmorView::RecordedImageChanged, this, [this] {
        m_pImageDisplay->SetFrame(m_pDoc->m_pBackFrame, m_pDoc->m_strBackFile);
        UpdateCommandUI();
    });

    m_pAutoIndex = new CDlgAutoIndex(params, &m_IndexSettings, &m_app.Settings(), this);
    m_pAutoIndex->hide();
    m_pAutoIndex->SetHooks(hooks);
    // A refine request passes through OnCommand, so it is subject to the enable check and then
    // shows the refine tool.
    connect(m_pAutoIndex, &CDlgAutoIndex::RefineRequested, this, [this] { OnCommand(ID_REFINE); });
    connect(m_pAutoIndex, &CDlgAutoIndex::OptionsChanged, this,
            [this] { m_pDoc->SetMatchRadius(m_IndexSettings.matchRadiusMm); });
    // The solution on show is judged by its residuals.
    connect(m_pAutoIndex, &CDlgAutoIndex::SolutionsListed, this, [this] {
        m_pView->ShowResiduals(true);
        UpdateCommandUI();
    });
    // Each grain found is drawn in its colour.
    connect(m_pAutoIndex, &CDlgAutoIndex::GrainsListed, this,
            [this] { m_pView->SetGrainSpots(m_pAutoIndex->GrainSpots()); });

    m_pRefine = new CDlgRefine(params, &m_IndexSettings, &m_app.Settings(), this);
    m_pRefine->hide();
    m_pRefine->SetHooks(hooks);
    connect(m_pRefine, &CDlgRefine::StateChanged, this, [this] { UpdateCommandUI(); });

    // The look-up table reads the peaks and the match radius through functions at each use, so
    // later changes to either are seen without a new call.
    m_pLUT->SetPeakSource([this] { return &m_pDoc->Peaks(); },
                          [this] { return m_IndexSettings.matchRadiusMm; });
}

// On a tool's first show it is placed beside the film, clear of the other tools now visible. The
// property then marks it placed, so later shows leave it where the user put it.
void CMainFrame::ShowTool(QWidget* tool) {
    const char* placed = "xelmorToolPlaced";
    if (!tool->property(placed).toBool()) {
        QList<QRect> taken;
        for (QWidget* other :
             std::initializer_list<QWidget*>{m_pImageDisplay, m_pAutoIndex, m_pRefine, m_pLUT})
            if (other != tool && other->isVisible())
                taken << other->frameGeometry();
        PlaceBesideFilm(tool, this, m_pView->FilmOnScreen(), taken);
        tool->setProperty(placed, true);
    }
    tool->show();
    tool->raise();
    tool->activateWindow();
}

// The change is applied to the live parameters and pushed into the controls, and the panel's
// update then runs. The connection only hears a cancel sent while OnUpdateBar runs. On a cancel,
// the snapshot taken before the change is restored and false is returned. It also returns false
// when the inputs fail their check, without changing anything.
bool CMainFrame::SimulateWith(const std::function<void(CParameterSet&)>& change) {
    if (!m_pBar->CheckInputs())
        return false;
    CParameterSet& p = m_app.m_Params;
    const CParameterSet before = p;
    change(p);
    m_pBar->ValuesToControls();
    bool cancelled = false;
    const QMetaObject::Connection heard =
        connect(m_pDoc, &CXelmorDoc::RunCancelled, this, [&cancelled] { cancelled = true; });
    m_pBar->OnUpdateBar();
    // The lambda holds a reference to a local, so it is disconnected before that local goes out of
    // scope.
    disconnect(heard);
    if (cancelled) {
        p = before;
        m_pBar->ValuesToControls();
        return false;
    }
    return true;
}

// The image display always gets the count, which is empty when there are no peaks. The two status
// labels are made only with the first peaks, and the status bar is hidden again whenever the peak
// list is empty.
void CMainFrame::ShowPeakStatus() {
    const PeakList& peaks = m_pDoc->Peaks();
    const QString count =
        peaks.empty() ? QString() : QString::fromStdString(PeakCountText(peaks.size()));
    m_pImageDisplay->SetPeakCount(count);
    if (peaks.empty() && !m_pPeakStatus)
        return;
    if (!m_pPeakStatus) {
        // The status bar appears with the first peaks.
        m_pPeakStatus = new QLabel(this);
        m_pPeakStatus->setObjectName(QStringLiteral("peakStatus"));
        m_pResidualStatus = new QLabel(this);
        m_pResidualStatus->setObjectName(QStringLiteral("residualStatus"));
        statusBar()->addWidget(m_pPeakStatus);
        statusBar()->addWidget(m_pResidualStatus, 1);
    }
    m_pPeakStatus->setText(count);
    const MatchResult* match = m_pDoc->PeakMatch();
    // Residuals are shown only when there is a match result and the simulation has spots to match.
    m_pResidualStatus->setText(match && !m_pDoc->Spots().empty()
                                   ? QString::fromStdString(ResidualText(*match))
                                   : QString());
    statusBar()->setVisible(!peaks.empty());
}

// Menus are created on first use and keyed by their text; submenus are keyed by the pair of menu
// and submenu. A separator flag on a submenu entry takes effect only when that submenu is first
// created. Entries with a menu become menu items, entries with only a key become window actions,
// and the rest get no action and stay out of m_actions. Each action is named "id<N>" and triggers
// OnCommand with its id.
void CMainFrame::BuildMenus() {
    std::map<QString, QMenu*> menus;
    std::map<std::pair<QString, QString>, QMenu*> submenus;
    for (const CommandEntry& e : CommandTable()) {
        const int id = e.id;
        QAction* action = nullptr;
        if (e.menu) {
            const QString menuText = QString::fromLatin1(e.menu);
            QMenu*& menu = menus[menuText];
            if (!menu) {
                menu = menuBar()->addMenu(menuText);
                // Each time a menu opens, the recent files are rebuilt if it is the File menu, and
                // every action's state is refreshed.
                connect(menu, &QMenu::aboutToShow, this, [this, menu] {
                    if (menu == m_pFileMenu)
                        RebuildRecentFiles();
                    UpdateCommandUI();
                });
                if (menuText == QLatin1String("&File"))
                    m_pFileMenu = menu;
            }
            QMenu* target = menu;
            if (e.submenu) {
                QMenu*& sub = submenus[{menuText, QString::fromLatin1(e.submenu)}];
                if (!sub) {
                    if (e.separatorBefore)
                        menu->addSeparator();
                    sub = menu->addMenu(QString::fromLatin1(e.submenu));
                }
                target = sub;
            } else if (e.separatorBefore) {
                target->addSeparator();
            }
            action = target->addAction(QString::fromLatin1(e.text));
            // The first recent-file item is kept as the anchor that RebuildRecentFiles relabels
            // and inserts after.
            if (id == ID_FILE_MRU_FILE1)
                m_pRecentAnchor = action;
        } else if (e.shortcut) {
            // A key of the window with no menu item of its own.
            action = new QAction(QString::fromLatin1(e.text), this);
            addAction(action);
        }
        if (!action)
            continue;
        action->setObjectName(QStringLiteral("id%1").arg(id));
        if (e.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
        // Colour items and the peak and residual views are checkable; UpdateCommandUI sets which
        // one is checked.
        if (FindColor(kSpotColors, id) || FindColor(kFontColors, id) || id == ID_VIEW_PEAKS ||
            id == ID_VIEW_RESIDUALS)
            action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        m_actions[id] = action;
    }
}

// The items for recent files 1 and up, made on the last rebuild, are deleted first. The anchor
// then shows file 0, and the rest are inserted before the item that follows the anchor, which
// keeps their order. With three recent files, the anchor shows file 0 and the next two items
// follow it. If the anchor is the last item, before stays null and the new items go to the end.
void CMainFrame::RebuildRecentFiles() {
    // The items of the recent documents stand in place of the greyed "Recent File".
    for (int i = 1; i < kRecentFileCount; ++i)
        if (QAction* old = Action(ID_FILE_MRU_FILE1 + i)) {
            m_actions.erase(ID_FILE_MRU_FILE1 + i);
            delete old;
        }
    const CRecentFileList& recent = m_app.RecentFiles();
    QAction* first = m_pRecentAnchor;
    // With an empty list the anchor reads "Recent File", and IsEnabled disables it because 0 < 0
    // is false.
    first->setText(recent.Size() > 0 ? recent.MenuText(0) : QStringLiteral("Recent File"));
    QAction* before = nullptr;
    const QList<QAction*> items = m_pFileMenu->actions();
    const qsizetype at = items.indexOf(first);
    if (at >= 0 && at + 1 < items.size())
        before = items[at + 1];
    for (int i = 1; i < recent.Size(); ++i) {
        const int id = ID_FILE_MRU_FILE1 + i;
        auto* action = new QAction(recent.MenuText(i), m_pFileMenu);
        action->setObjectName(QStringLiteral("id%1").arg(id));
        m_pFileMenu->insertAction(before, action);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        m_actions[id] = action;
    }
}

QAction* CMainFrame::Action(int id) const {
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// Ids not in the table, and ids with no owner, are disabled. A recent-file id is enabled only
// while the list is that long: with two files, ID_FILE_MRU_FILE1 and +1 are enabled and +2 is not.
// Every other id is enabled.
bool CMainFrame::IsEnabled(int id) const {
    const CommandEntry* e = FindCommand(id);
    if (!e || e->owner == CommandOwner::None)
        return false;
    switch (id) {
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
    case ID_EXPORT_TEXTFILE:
    case ID_LAB_ORIENTATION:
        // Saving, text export and the orientation dialog need a started run with at least one
        // simulated spot.
        return m_app.m_bStarted == 1 && !m_pDoc->Spots().empty();
    case ID_SHOW_CONTROL_PANEL:
        // Show Control Panel is offered only while the dock is hidden.
        return m_pDock->isHidden();
    case ID_SAVE_PEAKS:
        return !m_pDoc->Peaks().empty();
    case ID_TAKE_BACK_REFINEMENT:
        return m_pRefine && m_pRefine->CanTakeBack();
    default:
        break;
    }
    if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + kRecentFileCount)
        return id - ID_FILE_MRU_FILE1 < m_app.RecentFiles().Size();
    return true;
}

void CMainFrame::UpdateCommandUI() {
    const CParameterSet& p = m_app.m_Params;
    for (const auto& [id, action] : m_actions)
        action->setEnabled(IsEnabled(id));
    if (QAction* a = Action(ID_VIEW_CROSSLINE))
        a->setText(p.m_bCrossline ? QStringLiteral("Hide &Crossline")
                                  : QStringLiteral("Show &Crossline"));
    if (QAction* a = Action(ID_VIEW_SPOT000))
        a->setText(p.m_bShowSpot000 ? QStringLiteral("Hide &Spot 000")
                                    : QStringLiteral("&Show Spot 000"));
    // Action is dereferenced directly here, so each colour command must have a menu item; all of
    // them do in the table.
    for (const ColorItem& c : kSpotColors)
        Action(c.id)->setChecked(p.m_SpotColor == c.color);
    for (const ColorItem& c : kFontColors)
        Action(c.id)->setChecked(p.m_FontColor == c.color);
    if (QAction* a = Action(ID_VIEW_PEAKS))
        a->setChecked(m_pView->PeaksShown());
    if (QAction* a = Action(ID_VIEW_RESIDUALS))
        a->setChecked(m_pView->ResidualsShown());
}

// Returns the owner that took the command, or None when the id is unknown or disabled; a refused
// command is dropped without notice. The state of all actions is refreshed after each command that
// is taken.
CommandOwner CMainFrame::OnCommand(int id) {
    const CommandEntry* e = FindCommand(id);
    if (!e || !IsEnabled(id))
        return CommandOwner::None;
    switch (e->owner) {
    case CommandOwner::App:
        m_app.OnCommand(id);
        break;
    case CommandOwner::Frame:
        OnFrameCommand(id);
        break;
    case CommandOwner::Doc:
        // The document gets the window so that it has a parent for any dialog it opens.
        m_pDoc->OnCommand(id, this);
        // Peaks read from a file are shown.
        if (id == ID_LOAD_PEAKS && !m_pDoc->Peaks().empty())
            m_pView->ShowPeaks(true);
        break;
    case CommandOwner::View:
        m_pView->OnCommand(id);
        break;
    case CommandOwner::Panel:
        m_pBar->OnCommand(id);
        break;
    // Nothing is done here, but the FixReflRot owner is still returned.
    case CommandOwner::FixReflRot: // the rotation-around-G dialog comes with its tool
        break;
    case CommandOwner::None:
        return CommandOwner::None;
    }
    UpdateCommandUI();
    return e->owner;
}

// Colour ids are handled first, then the named commands; any other id is ignored.
void CMainFrame::OnFrameCommand(int id) {
    if (const ColorItem* c = FindColor(kSpotColors, id)) {
        SetSpotColor(c->color);
        return;
    }
    if (const ColorItem* c = FindColor(kFontColors, id)) {
        SetFontColor(c->color);
        return;
    }
    switch (id) {
    case ID_SPECTRUM:
        m_pBar->OnSpectrum();
        break;
    case ID_CALIB_ZOOM:
        OnCalibZoom();
        break;
    case ID_SHOW_CONTROL_PANEL:
        OnShowControlPanel();
        break;
    case ID_SHOW_LUT:
        OnShowLookUpTable();
        break;
    case ID_INDEX_FONT:
        OnIndexFont();
        break;
    case ID_ANGLE_PLANES:
        OnAnglePlanes();
        break;
    case ID_UNIT_CONVERSION:
        OnUnitConversion();
        break;
    case ID_FOCUS_LUT:
        m_pLUT->FocusTable();
        break;
    case ID_IMAGE_DISPLAY:
        ShowTool(m_pImageDisplay);
        break;
    case ID_AUTO_INDEX:
        ShowTool(m_pAutoIndex);
        // The search runs only after the tool is visible.
        m_pAutoIndex->SearchIfStale();
        break;
    case ID_REFINE:
        ShowTool(m_pRefine);
        break;
    case ID_TAKE_BACK_REFINEMENT:
        m_pRefine->TakeBack();
        break;
    case ID_INTENSITY_MODEL: {
        CDlgEquation dialog(this);
        RunModal(dialog);
        break;
    }
    default:
        break;
    }
}

// Choosing the current colour again does nothing and asks for no repaint.
void CMainFrame::SetSpotColor(int color) {
    CParameterSet& p = m_app.m_Params;
    if (p.m_SpotColor == color)
        return;
    p.m_SpotColor = color;
    OnCommand(ID_INVALIDATE_VIEW);
}

void CMainFrame::SetFontColor(int color) {
    CParameterSet& p = m_app.m_Params;
    if (p.m_FontColor == color)
        return;
    p.m_FontColor = color;
    OnCommand(ID_INVALIDATE_VIEW);
}

void CMainFrame::OnCalibZoom() {
    CParameterSet& p = m_app.m_Params;
    // The stored calibration is held in tenths: m_nCalibZoom 1250 opens the dialog with 125.0.
    CDlgCalibZoom dialog({p.m_nCalibZoom / 10.0, p.m_bZoomCalibrated != 0}, this);
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    // The entered length is converted back and stored both in the parameters and in the settings
    // before the view is told through ID_ZOOM_CALIB.
    const int calibZoom = CalibZoomOf(dialog.Values().lengthMm);
    SetZoomCalibration(p, calibZoom);
    WriteCalibZoom(m_app.Settings(), calibZoom);
    OnCommand(ID_ZOOM_CALIB);
    // The label heights are real sizes, so the fonts follow the calibration.
    m_pView->CreateIndexFonts(true, true);
    OnCommand(ID_INVALIDATE_VIEW);
}

void CMainFrame::OnShowControlPanel() {
    // A closed dock widget comes back docked or floating where it was.
    m_pDock->show();
    m_pDock->raise();
}

void CMainFrame::OnIndexFont() {
    CParameterSet& p = m_app.m_Params;
    CDlgIndexFont dialog(IndexFontsOf(p), this);
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    const IndexFontChange change = StoreChangedIndexFonts(m_app.Settings(), p, dialog.Values());
    if (change.screenFont || change.printFont)
        m_pView->CreateIndexFonts(change.screenFont, change.printFont);
    OnCommand(ID_INVALIDATE_VIEW);
}

void CMainFrame::OnAnglePlanes() {
    const CParameterSet& p = m_app.m_Params;
    // The second field is true when the crystal has no atoms.
    CAngles dialog({AngleStartIndices(p), p.nAtoms() < 1, p.m_Recip}, this);
    RunModal(dialog);
}

void CMainFrame::OnUnitConversion() {
    m_pUnitConvert->show();
    m_pUnitConvert->raise();
    m_pUnitConvert->activateWindow();
}

void CMainFrame::OnShowLookUpTable() {
    // The table opens only when the panel's inputs pass their check.
    if (!m_pBar->CheckInputs())
        return;
    m_pLUT->ShowTable();
}

void CMainFrame::OnTitleChanged(const QString& title) {
    setWindowTitle(FrameTitle(title));
}

// This may change the window's state, and closeEvent calls it before storing the placement.
MainFramePlacement CMainFrame::CurrentPlacement() {
    // A minimised window is restored first, so that its normal rectangle is the one stored.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    MainFramePlacement place;
    if (isMaximized()) {
        place.maximised = true;
        return place;
    }
    // The frame geometry is stored, frame and title bar included, which matches what the
    // constructor expects to read back.
    const QRect outer = frameGeometry();
    place.x = outer.x();
    place.y = outer.y();
    place.cx = outer.width();
    place.cy = outer.height();
    return place;
}

// The close is always accepted after the exit values and profile settings are written.
void CMainFrame::closeEvent(QCloseEvent* event) {
    const LastFolders folders{m_app.m_strDirSpectrum.toStdString(),
                              m_app.m_strDirCrystal.toStdString()};
    WriteExitValues(m_app.Settings(), CurrentPlacement(), folders, m_app.m_Params);
    m_app.SaveStdProfileSettings();
    event->accept();
}

// The filter acts only while m_wantedOuter holds a rectangle. Move and Resize events also try the
// fit, because the frame margins may be known only after the first expose. The event is then
// passed on as usual.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && m_wantedOuter.isValid()) {
        switch (event->type()) {
        case QEvent::Expose:
            if (!windowHandle()->isExposed())
                break;
            // Stop adjusting a while after the first show: from then on the user places it.
            QTimer::singleShot(kFrameSettleMs, this, [this] { m_wantedOuter = QRect(); });
            // Falls through so that the first exposure also tries the fit at once.
            [[fallthrough]];
        case QEvent::Move:
        case QEvent::Resize:
            FitOuterSize();
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// The fit runs once: it clears m_wantedOuter before resizing, and the resize and move it makes
// then find nothing to fit. While the margins are still null it returns and waits for a later
// event. For a wanted size of 800 by 600 with margins of 8, 31, 8 and 8 (left, top, right,
// bottom), the inner size becomes 784 by 561, and the frame is moved to the wanted top-left
// corner.
void CMainFrame::FitOuterSize() {
    if (!m_wantedOuter.isValid() || isMaximized() || isMinimized())
        return;
    const QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull())
        return;
    const QRect wanted = m_wantedOuter;
    m_wantedOuter = QRect();
    resize(wanted.width() - frame.left() - frame.right(),
           wanted.height() - frame.top() - frame.bottom());
    move(wanted.topLeft());
}

} // namespace xelmor
