/*
 * Implements the panel's input controls on Qt widgets and the step arithmetic of step_math,
 * passing edit text to it as std::string. A step-button pair keeps its state on the plus (primary)
 * button, and the minus button reaches it through m_pPrimary, so reads, steps and menu choices act
 * on the primary's edit, step and limits. The Enter-reporting edit and combo box catch Enter both
 * as a shortcut override and as a key press, accept both, and emit their command only on the
 * press, so one key press yields one command.
 */
#include "xelmor/ui/input_controls.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>

#include "xelmor/ui/commands.h"
#include "xelmor/ui/seams.h"

namespace xelmor {

namespace {

bool IsEnterKey(const QEvent* event) {
    // Both event types are tested: accepting ShortcutOverride keeps a shortcut from taking the
    // key, and the KeyPress that follows is the one that sends the command.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

std::string TextOf(const QLineEdit& edit) {
    return edit.text().toStdString();
}

// Writes an update into its edit when the text changed.
void Apply(QLineEdit& edit, const EditUpdate& update) {
    if (update.changed)
        edit.setText(QString::fromStdString(update.text));
}

} // namespace

// ---- CStepButton ----

CStepButton::CStepButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &CStepButton::StepOnce);
}

void CStepButton::BindPair(CStepButton* minus, QLineEdit* edit, int commandId, double minimum,
                           double maximum) {
    // The primary links to itself, so the lookups through m_pPrimary work the same on both
    // buttons. Direction, command id and limits are set here, and the step is kept as it was.
    m_pPrimary = this;
    m_pPartner = minus;
    m_pEdit = edit;
    m_nCommandId = commandId;
    m_Max = maximum;
    m_Min = minimum;
    m_nDirection = 1;
    // A null minus leaves a lone plus button that still steps its edit.
    if (minus) {
        minus->m_pPrimary = this;
        minus->m_nDirection = 0;
    }
}

void CStepButton::SetStepIndex(int index) {
    CStepButton* p = m_pPrimary;
    // An unbound button ignores the call, and an unchanged index returns before any relabelling.
    if (!p || index == p->m_nStepIndex)
        return;
    p->m_nStepIndex = index;
    // Index 1 gives step 5. Both labels take the same StepLabel text, each with its own sign.
    p->m_Step = StepForIndex(index);
    const QString label = QString::fromStdString(StepLabel(index));
    p->setText(QStringLiteral("+") + label);
    if (p->m_pPartner)
        p->m_pPartner->setText(QStringLiteral("-") + label);
}

int CStepButton::StepIndex() const {
    // An unbound button answers from its own fields, which keep their defaults.
    return m_pPrimary ? m_pPrimary->m_nStepIndex : m_nStepIndex;
}

double CStepButton::Step() const {
    return m_pPrimary ? m_pPrimary->m_Step : m_Step;
}

double CStepButton::ReadValue() {
    CStepButton* p = m_pPrimary;
    if (!p || !p->m_pEdit)
        return 0.0;
    // ReadThroughPair parses and clamps with the primary's limits, and Apply writes back only a
    // changed text, so an entry above the maximum is replaced by the clamped value.
    const EditUpdate read = ReadThroughPair(TextOf(*p->m_pEdit), p->m_Min, p->m_Max);
    Apply(*p->m_pEdit, read);
    return read.value;
}

bool CStepButton::OnCommand(int id) {
    const int index = StepIndexForCommand(id);
    // A negative index marks a command that is not a step-menu item, so the caller can route it
    // elsewhere.
    if (index < 0)
        return false;
    SetStepIndex(index);
    return true;
}

void CStepButton::StepOnce() {
    // Held as a QPointer so that a pair destroyed while the message box is open shows up as null
    // below, not as a dangling pointer.
    const QPointer<CStepButton> p = m_pPrimary;
    if (!p || !p->m_pEdit)
        return;
    const EditUpdate step =
        StepPair(TextOf(*p->m_pEdit), p->m_Step, m_nDirection == 1, p->m_Min, p->m_Max);
    // The error is reported first. The step is still applied below if the text changed.
    if (step.stepError)
        ShowMessage(this, StepErrorMessage());
    // The pair's controls may have gone while the message was open.
    if (!step.changed || !p || !p->m_pEdit)
        return;
    Apply(*p->m_pEdit, step);
    // The command is emitted by the primary whichever button was clicked, so connecting the
    // primary's Command catches the steps of both buttons.
    emit p->Command(p->m_nCommandId);
}

void CStepButton::mousePressEvent(QMouseEvent* event) {
    // The right press opens the step menu and is not passed on, so the button neither goes down
    // nor emits clicked.
    if (event->button() == Qt::RightButton) {
        event->accept();
        PopUpStepMenu(event->globalPosition().toPoint());
        return;
    }
    QPushButton::mousePressEvent(event);
}

void CStepButton::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    // Mouse requests are already served by mousePressEvent. Only keyboard requests open the menu
    // here, at the button's centre.
    if (event->reason() != QContextMenuEvent::Mouse)
        PopUpStepMenu(mapToGlobal(rect().center()));
}

void CStepButton::PopUpStepMenu(const QPoint& globalPos) {
    // An unbound button has no pair whose step the menu could set.
    if (!m_pPrimary)
        return;
    // The menu belongs to the button and goes when it closes. It pops up without blocking:
    // the choice arrives as the item's command.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("RightClk"));
    menu->addSeparator();
    for (const StepMenuItem& item : kStepMenuItems) {
        QAction* action = menu->addAction(QString::fromLatin1(item.text));
        const int id = item.command;
        // The id is captured by value. OnCommand sets the step through the primary, so the menu of
        // either button changes the whole pair.
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    menu->addSeparator();
    menu->popup(globalPos);
}

// ---- CUnitStepButton ----

CUnitStepButton::CUnitStepButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &CUnitStepButton::StepOnce);
}

void CUnitStepButton::SetLimits(double minimum, double maximum) {
    m_Min = minimum;
    m_Max = maximum;
}

double CUnitStepButton::ReadValue() {
    if (!m_pEdit)
        return 0.0;
    // ReadUnit cuts the number toward zero when m_bInteger is set, then clamps it to m_Min..m_Max,
    // which default to -1000..1000.
    const EditUpdate read = ReadUnit(TextOf(*m_pEdit), m_bInteger, m_Min, m_Max);
    Apply(*m_pEdit, read);
    return read.value;
}

void CUnitStepButton::StepOnce() {
    if (!m_pEdit)
        return;
    // Nothing is emitted, so the owner sees the change only when it reads the edit.
    Apply(*m_pEdit, StepUnit(TextOf(*m_pEdit), m_nDirection == 1, m_Min, m_Max));
}

// ---- CEdit_Enter ----

CEdit_Enter::CEdit_Enter(QWidget* parent) : QLineEdit(parent) {}

int CEdit_Enter::EnterCommand() const {
    // The Find flag is read at each Enter, so changing it takes effect with the next key press.
    return m_bFind ? ID_FIND_REFLECTION : ID_UPDATE_BAR;
}

bool CEdit_Enter::event(QEvent* event) {
    if (IsEnterKey(event)) {
        // Claiming the shortcut override keeps Enter from any shortcut; the key press itself
        // becomes the command and goes no further.
        event->accept();
        // The ShortcutOverride is accepted but sends nothing. Only the key press emits.
        if (event->type() == QEvent::KeyPress)
            emit Command(EnterCommand());
        return true;
    }
    return QLineEdit::event(event);
}

// ---- CCombo_EnterSel ----

CCombo_EnterSel::CCombo_EnterSel(QWidget* parent, bool editable) : QComboBox(parent) {
    // A typed text is read by the owner; it never becomes an item of the list.
    setInsertPolicy(QComboBox::NoInsert);
    setEditable(editable);
    ConfigureEditPart();
}

void CCombo_EnterSel::ConfigureEditPart() {
    QLineEdit* edit = lineEdit();
    // A non-editable combo box has no line edit yet; one made later is set up on ChildPolished.
    if (!edit)
        return;
    // Completing from the list would turn a typed "5" into "50%", and choosing a completion would
    // activate an item on top of the Enter command.
    edit->setCompleter(nullptr);
    // This may run again for the same edit, but installing the same filter again does not add a
    // second one.
    edit->installEventFilter(this);
}

bool CCombo_EnterSel::event(QEvent* event) {
    if (IsEnterKey(event)) {
        event->accept();
        if (event->type() == QEvent::KeyPress)
            emit Command(ID_UPDATE_BAR);
        return true;
    }
    // An edit part made later (setEditable, setLineEdit) is set up when it is polished, which is
    // before it can be shown or take a key.
    if (event->type() == QEvent::ChildPolished &&
        static_cast<QChildEvent*>(event)->child() == lineEdit())
        ConfigureEditPart();
    return QComboBox::event(event);
}

bool CCombo_EnterSel::eventFilter(QObject* watched, QEvent* event) {
    // Only the combo box's own line edit is filtered. Events of any other watched object go to the
    // base class.
    if (watched == lineEdit() && IsEnterKey(event)) {
        event->accept();
        if (event->type() == QEvent::KeyPress)
            emit Command(ID_UPDATE_BAR);
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

// ---- CBtnRightClk ----

CBtnRightClk::CBtnRightClk(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setAutoDefault(false);
}

void CBtnRightClk::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // Accepting the press without calling the base handler keeps the button from going down,
        // so a right click never emits clicked.
        event->accept();
        return;
    }
    QPushButton::mousePressEvent(event);
}

void CBtnRightClk::mouseReleaseEvent(QMouseEvent* event) {
    // The command goes out only if the release is inside the button, so dragging off cancels the
    // right click. The base handler still sees the release.
    if (event->button() == Qt::RightButton && rect().contains(event->position().toPoint()))
        emit Command(ID_SPOT_SIZE);
    QPushButton::mouseReleaseEvent(event);
}

void CBtnRightClk::contextMenuEvent(QContextMenuEvent* event) {
    // The event is accepted and dropped, so no context menu opens, whether the mouse or the
    // keyboard asked for it.
    event->accept();
}

// ---- CEdit_Color ----

CEdit_Color::CEdit_Color(QWidget* parent) : QLineEdit(parent) {
    // The base colour is set for the active and inactive states alike, so the cyan does not change
    // when the window loses focus.
    setReadOnly(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Active, QPalette::Base, kEnabledColour);
    pal.setColor(QPalette::Inactive, QPalette::Base, kEnabledColour);
    pal.setColor(QPalette::Disabled, QPalette::Base, kDisabledColour);
    setPalette(pal);
}

} // namespace xelmor
