/*
 * Builds the control panel: edits, combo boxes, step buttons and dialog buttons in a scrolling
 * column, each named by a numeric id. An update cycle reads the controls' texts into the shared
 * parameter set through ReadPanel, writes the corrected texts back, and asks the main window to
 * run through the m_send callback. A cancel reported through OnRunCancelled while that run is on
 * puts the parameters back as they were before the cycle. Commands for the view go out through
 * Send. SetFolders supplies the folder pointers that OnCrystal and OnSpectrum dereference.
 */
#include "xelmor/panel/full_control_bar.h"

#include "xelmor/dialogs/dlg_fix_refl_rot_help.h"
#include "xelmor/dialogs/dlg_help_intensity.h"
#include "xelmor/dialogs/first_pattern.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

#include "xelmor/core/panel_rules.h"
#include "xelmor/core/simulation.h"
#include "xelmor/files/settings_values.h"
#include "xelmor/panel/goniometer_picture.h"
#include "xelmor/ui/commands.h"
#include "xelmor/ui/input_controls.h"
#include "xelmor/ui/seams.h"

namespace xelmor {

namespace {

// The object name that numbered controls carry: id 1070 gives "id1070".
QString IdName(int id) {
    return QStringLiteral("id%1").arg(id);
}

// Names the widget and returns it, so a control can be made and named in one expression.
template <class W> W* Named(W* widget, int id) {
    widget->setObjectName(IdName(id));
    return widget;
}

// Writes `text` into an edit only when it differs from what the edit holds, so that an
// unchanged control keeps its cursor and selection.
void Show(QLineEdit* edit, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (edit->text() != t)
        edit->setText(t);
}

// Sets the combo's edit text instead of choosing a list entry, so a value that is not in the list
// can still be shown.
void Show(QComboBox* combo, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (combo->currentText() != t)
        combo->setEditText(t);
}

std::string TextOf(const QLineEdit* edit) {
    return edit->text().toStdString();
}
std::string TextOf(const QComboBox* combo) {
    return combo->currentText().toStdString();
}

// A push button as narrow as its widest caption allows (the styles' minimum width of a push
// button would make the step buttons as wide as the edits).
void MakeNarrow(QPushButton* button, std::initializer_list<const char*> captions) {
    // The width is the widest caption plus the width of one '0' plus 8 pixels. For example, if
    // "+0.1" is widest at 24 px and '0' is 7 px, the button is 39 px wide.
    int widest = 0;
    for (const char* c : captions)
        widest = std::max(widest, button->fontMetrics().horizontalAdvance(QLatin1String(c)));
    button->setFixedWidth(widest + button->fontMetrics().horizontalAdvance(QLatin1Char('0')) + 8);
}

// The captions a step button may carry once its step is chosen from its menu.
constexpr std::initializer_list<const char*> kStepCaptions = {"+10", "-10", "+0.1", "-0.1"};

} // namespace

// The order matters: the stored settings are read into the parameters first, then the controls are
// built, and only then can ValuesToControls write into them.
CFullControlBar::CFullControlBar(CParameterSet* params, SettingsStore* settings, QWidget* parent)
    : QWidget(parent), m_pParams(params), m_pSettings(settings) {
    setObjectName(QStringLiteral("id320"));
    setWindowTitle(QStringLiteral("Xelmor Control Panel"));
    ReadPanelSettings(*settings, *params);
    BuildControls();
    ValuesToControls();
}

void CFullControlBar::BuildControls() {
    // The controls sit in a scrolling area, so that a short main window cuts the panel off at
    // the bottom (as a docked bar would be) instead of growing to the panel's height.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("panelScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("panelContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(6);

    // Each helper below names the widget it makes with its id.
    auto button = [&](int id, const char* caption, QWidget* parent) {
        return Named(new QPushButton(QString::fromLatin1(caption), parent), id);
    };
    auto label = [](const char* text, QWidget* parent) {
        return new QLabel(QString::fromLatin1(text), parent);
    };
    auto tip = [](QWidget* w, const char* text) { w->setToolTip(QString::fromLatin1(text)); };
    // An Enter-reporting edit; its Enter runs the update cycle.
    auto edit = [&](int id, QWidget* parent) {
        auto* e = Named(new CEdit_Enter(parent), id);
        // Wide enough for "-10000.125" plus 8 pixels, so the longest number the panel shows still
        // fits.
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("-10000.125")) + 8);
        connect(e, &CEdit_Enter::Command, this, [this](int cmd) { OnCommand(cmd); });
        return e;
    };
    auto combo = [&](int id, auto items, QWidget* parent) {
        auto* c = Named(new CCombo_EnterSel(parent), id);
        for (const char* item : items)
            c->addItem(QString::fromLatin1(item));
        // The popup lists every item, so it never scrolls.
        c->setMaxVisibleItems(static_cast<int>(items.size()));
        connect(c, &CCombo_EnterSel::Command, this, [this](int cmd) { OnCommand(cmd); });
        return c;
    };
    // A step-button pair on `target`, stepping within the limits and starting a cycle after a
    // step that changed the text.
    auto pair = [&](int plusId, int minusId, const char* plusText, const char* minusText,
                    CEdit_Enter* target, PairLimits limits, int stepIndex, CStepButton*& plus,
                    CStepButton*& minus, QWidget* parent) {
        plus = Named(new CStepButton(QString::fromLatin1(plusText), parent), plusId);
        minus = Named(new CStepButton(QString::fromLatin1(minusText), parent), minusId);
        MakeNarrow(plus, kStepCaptions);
        MakeNarrow(minus, kStepCaptions);
        // BindPair is called on the plus button only, with the minus button, the edit,
        // ID_UPDATE_BAR and the limits passed in. Only the plus button's Command is connected.
        plus->BindPair(minus, target, ID_UPDATE_BAR, limits.minimum, limits.maximum);
        plus->SetStepIndex(stepIndex);
        connect(plus, &CStepButton::Command, this, [this](int cmd) { OnCommand(cmd); });
    };
    auto unitLabel = [&](QWidget* parent) { return label("mm", parent); };

    // Crystal, Geometry and the zoom.
    {
        auto* row = new QHBoxLayout;
        m_pCrystal = button(1005, "Crystal", content);
        tip(m_pCrystal, "Import Crystal structure");
        m_pGeometry = button(1006, "Geometry", content);
        tip(m_pGeometry, "Set diffraction Geometry");
        // Picking a list entry goes to OnZoomPicked and sets the zoom directly. Typed text is read
        // only by the update cycle.
        m_pZoom = combo(1072, kZoomList, content);
        tip(m_pZoom, "Zoom");
        m_pZoom->setAccessibleName(QStringLiteral("Zoom"));
        row->addWidget(m_pCrystal);
        row->addWidget(m_pGeometry);
        row->addWidget(m_pZoom, 1);
        column->addLayout(row);
        connect(m_pCrystal, &QPushButton::clicked, this, &CFullControlBar::OnCrystal);
        connect(m_pGeometry, &QPushButton::clicked, this, &CFullControlBar::OnGeometry);
        connect(m_pZoom, &QComboBox::activated, this, &CFullControlBar::OnZoomPicked);
    }

    // The imaging distance and the Update button.
    {
        auto* row = new QHBoxLayout;
        auto* group = new QGroupBox(QStringLiteral("Imaging Distance"), content);
        auto* g = new QGridLayout(group);
        g->setContentsMargins(6, 4, 6, 6);
        auto* dLabel = label("D:", group);
        m_pD = edit(1070, group);
        dLabel->setBuddy(m_pD);
        pair(1023, 1062, "+10", "-10", m_pD, kDistanceLimits, kDistanceStepIndex, m_pDPlus,
             m_pDMinus, group);
        g->addWidget(dLabel, 0, 0);
        g->addWidget(m_pD, 0, 1);
        g->addWidget(unitLabel(group), 0, 2);
        g->addWidget(m_pDPlus, 0, 3);
        g->addWidget(m_pDMinus, 0, 4);
        g->setColumnStretch(1, 1);
        // Both ID_PANEL_UPDATE and ID_UPDATE_BAR start the same cycle in OnCommand.
        m_pUpdate = button(ID_PANEL_UPDATE, "Update\nPattern", content);
        tip(m_pUpdate, "After Typing in Edit or Dropdown boxes, press Enter or click Update!");
        // Expands vertically, so the button spans the height of the distance group next to it.
        m_pUpdate->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        row->addWidget(group, 1);
        row->addWidget(m_pUpdate);
        column->addLayout(row);
        connect(m_pUpdate, &QPushButton::clicked, this, [this] { OnCommand(ID_PANEL_UPDATE); });
    }

    // The crystal rotation with the picture of the lab axes.
    {
        auto* group = new QGroupBox(QStringLiteral("Rotate Crystal"), content);
        auto* v = new QVBoxLayout(group);
        v->setContentsMargins(6, 4, 6, 6);
        m_pPicture = Named(new CGoniometerPicture(group), 1112);
        v->addWidget(m_pPicture);
        auto* g = new QGridLayout;
        // Index i of these arrays gives rotation i's label, edit, plus button and minus button.
        const int labelIds[3] = {1101, 1102, 1084};
        const int editIds[3] = {1075, 1076, 1083};
        const int plusIds[3] = {1025, 1029, 1027};
        const int minusIds[3] = {1026, 1030, 1028};
        for (int i = 0; i < 3; ++i) {
            // Starts empty. SetRotationLabels writes the axis names of the current rotation
            // sequence into it.
            m_pRotLabel[i] = Named(label("", group), labelIds[i]);
            m_pRot[i] = edit(editIds[i], group);
            m_pRotLabel[i]->setBuddy(m_pRot[i]);
            pair(plusIds[i], minusIds[i], "+1", "-1", m_pRot[i], kAngleLimits, kDefaultStepIndex,
                 m_pRotPlus[i], m_pRotMinus[i], group);
            g->addWidget(m_pRotLabel[i], i, 0);
            g->addWidget(m_pRot[i], i, 1);
            g->addWidget(m_pRotPlus[i], i, 2);
            g->addWidget(m_pRotMinus[i], i, 3);
        }
        // The step-menu tip sits on the first two rotation pairs.
        tip(m_pRotPlus[0], "Right click to change stepsize");
        tip(m_pRotPlus[1], "Right click to change stepsize");
        g->setColumnStretch(1, 1);
        v->addLayout(g);

        auto* tools = new QHBoxLayout;
        auto* lut = button(1238, "Look-Up Table", group);
        tip(lut, "Show the Look-Up Table dialog");
        auto* rotG = button(1086, "Rotate G...", group);
        tip(rotG, "Rotate Crystal along a selected G vector");
        auto* seqHelp = button(1080, "?", group);
        tip(seqHelp, "Help for Crystal Rotation around XYZ");
        MakeNarrow(seqHelp, {"?"});
        tools->addWidget(lut, 1);
        tools->addWidget(rotG, 1);
        tools->addWidget(seqHelp);
        v->addLayout(tools);
        auto* orient = button(1087, "Crystal Orient in Lab Coords...", group);
        tip(orient, "Crystal orientation in the fixed Lab coordinate system (F5)");
        v->addWidget(orient);
        column->addWidget(group);

        // The LUT and lab-orientation dialogs are opened by the main window, which gets only the
        // command id.
        connect(lut, &QPushButton::clicked, this, [this] { Send(ID_SHOW_LUT); });
        connect(rotG, &QPushButton::clicked, this, &CFullControlBar::OnRotateAroundG);
        connect(seqHelp, &QPushButton::clicked, this, &CFullControlBar::OnRotationSequenceHelp);
        connect(orient, &QPushButton::clicked, this, [this] { Send(ID_LAB_ORIENTATION); });
    }

    // The detector: tilt and shifts.
    {
        auto* group = new QGroupBox(QStringLiteral("Set CCD or Film"), content);
        auto* g = new QGridLayout(group);
        g->setContentsMargins(6, 4, 6, 6);
        // Starts empty. SetRotationLabels fills the tilt and both shift labels from m_bTiltX.
        m_pTiltLabel = Named(label("", group), 1081);
        m_pTilt = edit(1032, group);
        tip(m_pTilt, "Tilt CCD. See Help (?) for Setting CCD or Film");
        m_pTiltLabel->setBuddy(m_pTilt);
        pair(1038, 1039, "+1", "-1", m_pTilt, kAngleLimits, kDefaultStepIndex, m_pTiltPlus,
             m_pTiltMinus, group);
        m_pShiftYLabel = Named(label("", group), 1091);
        m_pShiftY = edit(1036, group);
        m_pShiftYLabel->setBuddy(m_pShiftY);
        pair(1050, 1049, "+10", "-10", m_pShiftY, kShiftLimits, kShiftStepIndex, m_pShiftYPlus,
             m_pShiftYMinus, group);
        m_pShiftXLabel = Named(label("", group), 1090);
        m_pShiftX = edit(1033, group);
        m_pShiftXLabel->setBuddy(m_pShiftX);
        pair(1051, 1053, "+10", "-10", m_pShiftX, kShiftLimits, kShiftStepIndex, m_pShiftXPlus,
             m_pShiftXMinus, group);
        // Of the detector and distance pairs, only the tilt, shift Y and distance plus buttons
        // carry the step-menu tip.
        for (CStepButton* plus : {m_pTiltPlus, m_pShiftYPlus, m_pDPlus})
            tip(plus, "Right click to change stepsize");

        // One grid row per detector value. The mm flag puts the unit label in column 2, so the
        // tilt row has none.
        struct Row {
            QLabel* label;
            CEdit_Enter* edit;
            bool mm;
            CStepButton* plus;
            CStepButton* minus;
        };
        const Row rows[] = {{m_pTiltLabel, m_pTilt, false, m_pTiltPlus, m_pTiltMinus},
                            {m_pShiftYLabel, m_pShiftY, true, m_pShiftYPlus, m_pShiftYMinus},
                            {m_pShiftXLabel, m_pShiftX, true, m_pShiftXPlus, m_pShiftXMinus}};
        int r = 0;
        for (const Row& row : rows) {
            g->addWidget(row.label, r, 0);
            g->addWidget(row.edit, r, 1);
            if (row.mm)
                g->addWidget(unitLabel(group), r, 2);
            g->addWidget(row.plus, r, 3);
            g->addWidget(row.minus, r, 4);
            ++r;
        }
        auto* filmHelp = button(1069, "?", group);
        tip(filmHelp, "Help for Setting CCD or Film");
        MakeNarrow(filmHelp, {"?"});
        // After the loop r is 3, so the help button sits under the step buttons in a fourth row.
        g->addWidget(filmHelp, r, 3);
        g->setColumnStretch(1, 1);
        column->addWidget(group);
        connect(filmHelp, &QPushButton::clicked, this, &CFullControlBar::OnFilmHelp);
    }

    // The intensity levels, the spot style and the spot size.
    {
        auto* group = new QGroupBox(content);
        auto* g = new QGridLayout(group);
        g->setContentsMargins(6, 6, 6, 6);
        auto* satLabel = label("Saturate above", group);
        m_pSaturate = combo(1073, kSaturateList, group);
        tip(m_pSaturate, "Saturation level, above which spots are all black");
        satLabel->setBuddy(m_pSaturate);
        auto* normalise = button(ID_PANEL_NORMALISE, "N", group);
        tip(normalise, "Normalize Intensity (Set Saturate=100%)");
        MakeNarrow(normalise, {"N"});
        auto* truncLabel = label("Truncate below", group);
        m_pTruncate = combo(1074, kTruncateList, group);
        tip(m_pTruncate, "Truncation level, below which spots are not shown");
        truncLabel->setBuddy(m_pTruncate);
        auto* intensityHelp = button(1067, "?", group);
        tip(intensityHelp, "Help for Intensity Adjustment");
        // Sized by the caption "N", not "?", so it takes the same width as the Normalize button
        // above it in column 2.
        MakeNarrow(intensityHelp, {"N"});
        g->addWidget(satLabel, 0, 0);
        g->addWidget(m_pSaturate, 0, 1);
        g->addWidget(normalise, 0, 2);
        g->addWidget(truncLabel, 1, 0);
        g->addWidget(m_pTruncate, 1, 1);
        g->addWidget(intensityHelp, 1, 2);
        g->setColumnStretch(1, 1);

        auto* style = new QHBoxLayout;
        auto* darkGray = button(1065, "Dark <> Gray", group);
        tip(darkGray, "Switch between gray-scale and dark spots");
        auto* index = button(1066, "Index h k l", group);
        tip(index, "Show or Hide Indices h k l of spots. F3");
        style->addWidget(darkGray, 1);
        style->addWidget(index, 1);
        g->addLayout(style, 2, 0, 1, 3);

        auto* size = new QHBoxLayout;
        // These buttons' Command signals go straight to the main window through Send. Their plain
        // clicks change the spot size here.
        auto* increase = Named(new CBtnRightClk(QStringLiteral("Increase^"), group), 1071);
        tip(increase, "Enlarge Spots by 1 mm. Right Click for fine adjustment");
        auto* reduce = Named(new CBtnRightClk(QStringLiteral("Reduce Spot Size"), group), 1079);
        tip(reduce, "Shrink Spots by 1 mm. Right Click for fine adjustment");
        size->addWidget(increase, 1);
        size->addWidget(reduce, 1);
        g->addLayout(size, 3, 0, 1, 3);
        column->addWidget(group);

        // The cycle is posted rather than run at once, so it starts only after the activated
        // signal has returned.
        connect(m_pSaturate, &QComboBox::activated, this,
                [this] { Post([this] { OnCommand(ID_UPDATE_BAR); }); });
        connect(m_pTruncate, &QComboBox::activated, this,
                [this] { Post([this] { OnCommand(ID_UPDATE_BAR); }); });
        connect(normalise, &QPushButton::clicked, this, [this] { OnCommand(ID_PANEL_NORMALISE); });
        connect(intensityHelp, &QPushButton::clicked, this, &CFullControlBar::OnIntensityHelp);
        connect(darkGray, &QPushButton::clicked, this, &CFullControlBar::OnDarkGray);
        connect(index, &QPushButton::clicked, this, &CFullControlBar::OnShowIndex);
        connect(increase, &QPushButton::clicked, this, &CFullControlBar::OnIncreaseSpots);
        connect(reduce, &QPushButton::clicked, this, &CFullControlBar::OnReduceSpots);
        for (CBtnRightClk* b : {increase, reduce})
            connect(b, &CBtnRightClk::Command, this, [this](int cmd) { Send(cmd); });
    }

    // The selected spot.
    {
        auto* group = new QGroupBox(QStringLiteral("Selected Spot   "), content);
        auto* g = new QGridLayout(group);
        g->setContentsMargins(6, 4, 6, 6);
        auto* reflLabel = Named(label("Reflection:", group), 1199);
        m_pReflection = Named(new CEdit_Enter(group), 1078);
        m_pReflection->SetFind(true);
        tip(m_pReflection, "Index of the spot you (double) clicked. Also see the More dialog");
        reflLabel->setBuddy(m_pReflection);
        auto* find = button(1055, "&Find", group);
        // Its Alt+F would be ambiguous with the File menu's in the whole window; the panel
        // takes the key only while the focus is inside it.
        find->setShortcut(QKeySequence());
        // Kept so that IsFindKey can compare key presses with the mnemonic of this button's
        // caption.
        m_pFind = find;
        tip(find, "Click a spot to see its reflection here. Or input h,k,l to Find a spot in "
                  "current pattern");
        auto* waveLabel = label("Wavelength:", group);
        m_pWavelength = Named(new CEdit_Color(group), 1052);
        tip(m_pWavelength, "Wavelength/Photon Energy of selected Bragg reflection");
        waveLabel->setBuddy(m_pWavelength);
        auto* more = button(1054, "&More...", group);
        g->addWidget(reflLabel, 0, 0);
        g->addWidget(m_pReflection, 0, 1);
        g->addWidget(find, 0, 2);
        g->addWidget(waveLabel, 1, 0);
        g->addWidget(m_pWavelength, 1, 1);
        g->addWidget(more, 1, 2);
        g->setColumnStretch(1, 1);
        column->addWidget(group);

        connect(m_pReflection, &CEdit_Enter::Command, this, [this](int cmd) { OnCommand(cmd); });
        connect(find, &QPushButton::clicked, this, &CFullControlBar::OnFind);
        connect(more, &QPushButton::clicked, this, &CFullControlBar::OnMore);
    }

    // SetSpotCountText rewrites this label.
    m_pSpotCount = Named(new QLabel(QStringLiteral(" 0 spots"), content), 1167);
    column->addWidget(m_pSpotCount);
    column->addStretch(1);

    // Set only after the content's layout is filled. With widgetResizable set, the content then
    // follows the width of the scroll area.
    scroll->setWidget(content);
    // The panel sees the keys and right clicks of its controls first (eventFilter).
    for (QWidget* w : content->findChildren<QWidget*>())
        if (!w->isWindow())
            w->installEventFilter(this);
    // As wide as the controls need, with room for the scroll bar of a short window.
    setMinimumWidth(content->minimumSizeHint().width() +
                    scroll->verticalScrollBar()->sizeHint().width());
}

// Width is the minimum width set at the end of BuildControls. Height stays as the base widget
// computes it.
QSize CFullControlBar::sizeHint() const {
    // Docked, the panel starts as narrow as its controls allow.
    return {minimumWidth(), QWidget::sizeHint().height()};
}

// Without a bound callback the command is dropped, so commands sent before the main window binds
// m_send do nothing.
void CFullControlBar::Send(int id) {
    if (m_send)
        m_send(id);
}

CFullControlBar::~CFullControlBar() {
    // The child controls outlive this part of the destruction: a signal they send while they
    // are torn down (a combo box losing its focus) must not reach a half-destroyed panel.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

// The action runs once control is back in the event loop. Because the panel is the timer's
// context, an action still pending when the panel is destroyed is not run.
void CFullControlBar::Post(std::function<void()> action) {
    QTimer::singleShot(0, this, std::move(action));
}

bool CFullControlBar::IsFindKey(const QEvent* event) const {
    // Only these two event types can carry the key. Every other event is never Find's.
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // The caption "&Find" yields Alt+F as its mnemonic. The button's own shortcut was cleared in
    // BuildControls, so this comparison is the only way the key reaches Find.
    return QKeySequence(key->keyCombination()) == QKeySequence::mnemonic(m_pFind->text());
}

bool CFullControlBar::eventFilter(QObject* watched, QEvent* event) {
    // A right click on a plain button opens no menu of the panel's.
    if (event->type() == QEvent::ContextMenu && qobject_cast<QPushButton*>(watched) &&
        watched->metaObject() == &QPushButton::staticMetaObject) {
        event->accept();
        return true;
    }
    // Alt+F from any control of the panel is Find's, before an edit could type the letter.
    if (IsFindKey(event)) {
        // Accepting ShortcutOverride keeps the window's Alt+F shortcut from firing and lets the
        // key arrive as a key press. Only that key press clicks Find, so one keystroke clicks
        // once.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            m_pFind->animateClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Returns true for the ids the panel handles and false for any other, leaving those to the caller.
bool CFullControlBar::OnCommand(int id) {
    switch (id) {
    case ID_UPDATE_BAR:
    case ID_PANEL_UPDATE:
        OnUpdateBar();
        return true;
    case ID_PANEL_NORMALISE:
        OnNormalise();
        return true;
    case ID_RESET_PARAMS_TO_0:
        OnResetToZero();
        return true;
    case ID_FIND_REFLECTION:
        // Enter in the Reflection box: Find belongs to the view, which the main window reaches.
        Send(ID_FIND_REFLECTION);
        return true;
    default:
        return false;
    }
}

// True when a pattern can be simulated. Otherwise the refusal is shown without zeroing the edits.
bool CFullControlBar::CheckInputs() {
    const SimulateBlock block = CanSimulate(*m_pParams);
    if (block == SimulateBlock::None)
        return true;
    RefuseInputs(block, false);
    return false;
}

// zeroEdits clears the rotation, tilt and shift edits. Focus moves to the button that supplies
// what is missing, and only for a missing crystal or geometry.
void CFullControlBar::RefuseInputs(SimulateBlock block, bool zeroEdits) {
    ShowMessage(this, SimulateBlockMessage(block));
    if (zeroEdits)
        ZeroSixEdits();
    // The Crystal button supplies the crystal, the Geometry button the geometry.
    if (block == SimulateBlock::NoCrystal)
        m_pCrystal->setFocus();
    else if (block == SimulateBlock::NoGeometry)
        m_pGeometry->setFocus();
}

// Only the texts change, and the distance edit is left alone. The parameters follow when a cycle
// reads these texts.
void CFullControlBar::ZeroSixEdits() {
    for (CEdit_Enter* e : {m_pRot[0], m_pRot[1], m_pRot[2], m_pTilt, m_pShiftY, m_pShiftX})
        e->setText(QStringLiteral("0"));
}

void CFullControlBar::OnUpdateBar() {
    // A cycle asked for while one is running, such as a step press or Enter during the run, is
    // ignored.
    if (m_bUpdating)
        return;
    const SimulateBlock block = CanSimulate(*m_pParams);
    if (block != SimulateBlock::None) {
        RefuseInputs(block, true);
        return;
    }
    PanelTexts texts;
    texts.zoom = TextOf(m_pZoom);
    texts.distance = TextOf(m_pD);
    for (int i = 0; i < 3; ++i)
        texts.rot[i] = TextOf(m_pRot[i]);
    texts.tilt = TextOf(m_pTilt);
    texts.shiftY = TextOf(m_pShiftY);
    texts.shiftX = TextOf(m_pShiftX);
    texts.saturate = TextOf(m_pSaturate);
    texts.truncate = TextOf(m_pTruncate);

    // Copied before ReadPanel writes the new values in, so a cancelled run can restore the state
    // that matches the pattern on show.
    const CParameterSet before = *m_pParams;
    const PanelReading read = ReadPanel(*m_pParams, texts);
    // The texts ReadPanel returns may be corrected. Show writes only those that differ, so
    // untouched edits keep their cursor.
    Show(m_pZoom, read.texts.zoom);
    Show(m_pD, read.texts.distance);
    for (int i = 0; i < 3; ++i)
        Show(m_pRot[i], read.texts.rot[i]);
    Show(m_pTilt, read.texts.tilt);
    Show(m_pShiftY, read.texts.shiftY);
    Show(m_pShiftX, read.texts.shiftX);
    Show(m_pSaturate, read.texts.saturate);
    Show(m_pTruncate, read.texts.truncate);

    // The zoom calibration is sent before the run, and sent again after a restore so it matches
    // the old zoom.
    if (read.zoomChanged)
        Send(ID_ZOOM_CALIB);
    // The run rescales the levels, refills the spot list and shows the spot count.
    m_bUpdating = true;
    m_bRunCancelled = false;
    Send(ID_UPDATE_BAR_TO_APP);
    m_bUpdating = false;
    if (m_bRunCancelled) {
        // The pattern on show is the one before this cycle: so are its parameters.
        *m_pParams = before;
        ValuesToControls();
        if (read.zoomChanged)
            Send(ID_ZOOM_CALIB);
    }
}

void CFullControlBar::OnRunCancelled() {
    // Outside a cycle a cancel is ignored, so a stale report cannot undo a later cycle.
    if (m_bUpdating)
        m_bRunCancelled = true;
}

// The reverse of the cycle: the parameters' texts go into the controls, and the labels follow the
// sequence and tilt axis.
void CFullControlBar::ValuesToControls() {
    const PanelTexts t = PanelTextsOf(*m_pParams);
    Show(m_pZoom, t.zoom);
    Show(m_pD, t.distance);
    for (int i = 0; i < 3; ++i)
        Show(m_pRot[i], t.rot[i]);
    Show(m_pTilt, t.tilt);
    Show(m_pShiftY, t.shiftY);
    Show(m_pShiftX, t.shiftX);
    Show(m_pSaturate, t.saturate);
    Show(m_pTruncate, t.truncate);
    SetRotationLabels();
}

void CFullControlBar::SetRotationLabels() {
    const auto axes = RotationAxisLabels(m_pParams->m_RotCrystSeq);
    for (int i = 0; i < 3; ++i)
        m_pRotLabel[i]->setText(QString::fromLatin1(axes[i]));
    const DetectorLabels detector = DetectorLabelsFor(m_pParams->m_bTiltX);
    m_pTiltLabel->setText(QString::fromLatin1(detector.tilt));
    m_pShiftYLabel->setText(QString::fromLatin1(detector.shift1091));
    m_pShiftXLabel->setText(QString::fromLatin1(detector.shift1090));
}

// Only the two level combos are rewritten from the parameters. The other controls keep what they
// show.
void CFullControlBar::ShowLevels() {
    Show(m_pSaturate, SaturatePercentText(m_pParams->m_Saturate));
    Show(m_pTruncate, TruncatePercentText(m_pParams->m_Truncate));
}

void CFullControlBar::ClearSelectedSpot() {
    m_pReflection->clear();
    m_pWavelength->clear();
}

// Both texts are written as given, with no check against the parameters.
void CFullControlBar::ShowSelectedSpot(const QString& reflection, const QString& wavelength) {
    m_pReflection->setText(reflection);
    m_pWavelength->setText(wavelength);
}

QString CFullControlBar::ReflectionText() const {
    return m_pReflection->text();
}

void CFullControlBar::SetReflectionText(const QString& text) {
    m_pReflection->setText(text);
}

void CFullControlBar::FocusReflection() {
    m_pReflection->setFocus();
}

// Only the three rotation edits are zeroed, and the cycle then reads them into the parameters.
void CFullControlBar::ZeroRotationsAndUpdate() {
    for (CEdit_Enter* e : m_pRot)
        e->setText(QStringLiteral("0"));
    OnUpdateBar();
}

void CFullControlBar::OnRotateAroundG() {
    CDlgFixReflRotHelp dialog(this);
    RunModal(dialog);
}

// Does the same as Enter in the Reflection box: the main window passes the find on to the view.
void CFullControlBar::OnFind() {
    Send(ID_FIND_REFLECTION);
}

void CFullControlBar::OnMore() {
    // The spot dialog may not be set, and then More does nothing. Otherwise the dialog is shown
    // and brought to the front, not run modally.
    if (!m_pSpotDialog)
        return;
    m_pSpotDialog->show();
    m_pSpotDialog->raise();
}

void CFullControlBar::SetSpotCountText(const QString& text) {
    m_pSpotCount->setText(text);
}

void CFullControlBar::OnCrystal() {
    // A spectrum with one point or none refuses the crystal. The edits are zeroed, but focus does
    // not move, because neither button supplies a spectrum.
    if (m_pParams->nSpectrum() <= 1) {
        ShowMessage(this, SimulateBlockMessage(SimulateBlock::NoSpectrum));
        ZeroSixEdits();
        return;
    }
    // A new crystal is drawn without the old spots and needs its geometry at once.
    if (RunCrystalDialog(this, *m_pParams, *m_pDirCrystal, m_strProgramDir)) {
        Send(ID_INVALIDATE_VIEW);
        OnGeometry();
    }
}

void CFullControlBar::OnGeometry() {
    if (m_pParams->nAtoms() == 0) {
        // No atoms means no crystal. The refusal zeroes the edits and moves focus to the Crystal
        // button.
        RefuseInputs(SimulateBlock::NoCrystal, true);
        return;
    }
    if (RunGeometryDialog(this, *m_pParams)) {
        // The cycle rebuilds the parameters from the edits' texts, so the distance edit must carry
        // the dialog's new m_D first. For example, an m_D of 300 shows as 30, the same m_D / 10
        // scale that refinement takes as millimetres.
        m_pD->setText(QString::fromStdString(PanelNumber(m_pParams->m_D / 10)));
        OnUpdateBar();
    }
}

void CFullControlBar::OnSpectrum() {
    if (RunSpectrumDialog(this, *m_pParams, *m_pSettings, *m_pDirSpectrum, m_strProgramDir))
        OnUpdateBar();
}

// The panel keeps the two pointers, not copies, so a dialog that changes the folder updates the
// caller's string.
void CFullControlBar::SetFolders(QString* dirCrystal, QString* dirSpectrum, QString programDir) {
    m_pDirCrystal = dirCrystal;
    m_pDirSpectrum = dirSpectrum;
    m_strProgramDir = std::move(programDir);
}

void CFullControlBar::OnRotationSequenceHelp() {
    if (RunSequenceDialog(this, *m_pParams, *m_pSettings)) {
        // The sequence may have changed, so the axis labels are rewritten before the cycle runs.
        SetRotationLabels();
        OnUpdateBar();
    }
}

void CFullControlBar::OnFilmHelp() {
    RunFilmHelp(this);
}

void CFullControlBar::OnIntensityHelp() {
    CDlgHelpIntensity dialog(this);
    RunModal(dialog);
}

void CFullControlBar::OnNormalise() {
    // The cycle parses this text like a typed entry. The saturation changes only through
    // ReadPanel.
    m_pSaturate->setEditText(QStringLiteral("100%"));
    OnUpdateBar();
}

void CFullControlBar::OnResetToZero() {
    ZeroSixEdits();
    OnUpdateBar();
}

void CFullControlBar::OnZoomPicked(int index) {
    // A list entry is a valid zoom as it stands: no cycle and no clamp.
    m_pParams->m_nZoom = ZoomOfListEntry(m_pZoom->itemText(index).toStdString());
    Post([this] { Send(ID_ZOOM_CALIB); });
}

void CFullControlBar::OnDarkGray() {
    // Toggles between 0 and 1 and only redraws, with no update cycle, because the spots stay the
    // same.
    m_pParams->m_bGrayScale = m_pParams->m_bGrayScale ? 0 : 1;
    Send(ID_INVALIDATE_VIEW);
}

void CFullControlBar::OnShowIndex() {
    Send(ID_SHOW_INDEX);
}

void CFullControlBar::OnIncreaseSpots() {
    // Width and height each change by their own step and only the view is redrawn, with no new
    // simulation.
    m_pParams->m_SpotWidth = IncreaseSpotSize(m_pParams->m_SpotWidth);
    m_pParams->m_SpotHeight = IncreaseSpotSize(m_pParams->m_SpotHeight);
    Send(ID_INVALIDATE_VIEW);
}

void CFullControlBar::OnReduceSpots() {
    m_pParams->m_SpotWidth = ReduceSpotSize(m_pParams->m_SpotWidth);
    m_pParams->m_SpotHeight = ReduceSpotSize(m_pParams->m_SpotHeight);
    Send(ID_INVALIDATE_VIEW);
}

void CFullControlBar::contextMenuEvent(QContextMenuEvent* event) {
    // Only the background comes here (labels, frames, the picture): the edits keep their edit
    // menu, the step buttons their step menu, and the other buttons take their right click.
    event->accept();
    auto* menu = new QMenu(this);
    // The menu deletes itself when closed. popup does not block, so the handler returns before a
    // choice is made.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("id385"));
    QAction* reset = menu->addAction(QStringLiteral("Reset parameters to 0"));
    // Named like the controls, with the id of the command it sends.
    reset->setObjectName(IdName(ID_RESET_PARAMS_TO_0));
    connect(reset, &QAction::triggered, this, [this] { OnCommand(ID_RESET_PARAMS_TO_0); });
    menu->popup(event->globalPos());
}

} // namespace xelmor
