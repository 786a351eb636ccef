/*
 * Implements the document. It runs the simulation, opens, saves and exports patterns, resets to a
 * new pattern and dispatches the document's commands, reporting each change to the views through
 * signals. A run or an open works on copies of the parameter set and of the last result, inside a
 * Running scope that sets m_bRunning and the wait cursor. The copies are taken over only when the
 * run was not cancelled or the file was read, and the m_bRunning test at the top of each refuses a
 * second one while one is under way. Updated is emitted last, after the panel signals, so views
 * redraw over a settled state.
 */
#include "xelmor/doc/xelmor_doc.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>

#include <optional>
#include <utility>

#include "xelmor/dialogs/dlg_merge.h"
#include "xelmor/dialogs/dlg_struct_fact.h"
#include "xelmor/files/settings.h"
#include "xelmor/tools/lab_orientations.h"
#include "xelmor/ui/commands.h"
#include "xelmor/ui/run_progress.h"
#include "xelmor/ui/seams.h"

namespace xelmor {

namespace {

// Until a run is over, also when it fails: no second run, the wait cursor.
class Running {
public:
    // The destructor also runs when the run throws, so the flag is cleared and the cursor restored
    // either way. Copying is deleted because a copy would restore the cursor a second time.
    explicit Running(bool& flag) : m_running(flag) {
        m_running = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Running() {
        QApplication::restoreOverrideCursor();
        m_running = false;
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    bool& m_running;
};

// The last run's result without its spots, for a run to start from while the window may still
// paint the spots on show.
SimulationResult WithoutSpots(SimulationResult& last) {
    // Moving the spots out first spares copying them. Afterwards `last` has its spots back, and
    // the returned copy has an empty spot list.
    std::vector<CDot> spots = std::move(last.spots);
    SimulationResult copy = last;
    last.spots = std::move(spots);
    return copy;
}

} // namespace

// The parameter set and the settings are not owned and must outlive the document.
CXelmorDoc::CXelmorDoc(CParameterSet* params, SettingsStore* settings, QString programDir,
                       QObject* parent)
    : QObject(parent), m_pBar(params), m_pSettings(settings),
      m_strProgramDir(std::move(programDir)) {}

void CXelmorDoc::SetTitle(const QString& title) {
    m_strTitle = title;
    emit TitleChanged(m_strTitle);
}

bool CXelmorDoc::OnNewDocument() {
    m_strPathName.clear();
    // Post-increment: the first new pattern is "Pattern1", the next "Pattern2".
    SetTitle(QStringLiteral("Pattern%1").arg(m_nPatternNo++));
    ResetPattern();
    return true;
}

void CXelmorDoc::ClearDocumentParts() {
    ClearMergeSlot(m_Merge1);
    ClearMergeSlot(m_Merge2);
    m_pBackImage.reset();
    m_strBackFile.clear();
    m_strBackPath.clear();
    m_nBackFrame = m_nBackFrames = 0;
    m_BackPixelWidth = m_BackPixelHeight = 0;
    m_BackWidth = m_BackHeight = 0;
    m_nSelSpot = -1;
    emit SelectionCleared();
}

void CXelmorDoc::ResetPattern() {
    ClearDocumentParts();
    // Qualified so that the free function is called, not this member of the same name. It returns
    // a message only when the default spectrum could not be read.
    const std::optional<Message> spectrum =
        xelmor::ResetPattern(*m_pBar, m_Run, *m_pSettings, m_strProgramDir.toStdString());
    emit ParametersChanged();
    emit SpotCountChanged(QString());
    emit Updated();
    if (spectrum)
        ShowMessage(nullptr, *spectrum);
}

bool CXelmorDoc::OnUpdateBarToApp() {
    if (m_bRunning)
        return false;
    // The run works on a copy of the parameter set and into a result of its own, so the window
    // may repaint the pattern on show while it waits; both are taken over when the run is done.
    CParameterSet params = *m_pBar;
    SimulationResult run = WithoutSpots(m_Run);
    RunOutcome outcome;
    {
        // The scope closes before any signal below, so the views react with the flag cleared and
        // the cursor restored.
        const Running running(m_bRunning);
        RunWithProgress(QApplication::activeWindow(), [&](const RunProgress& progress) {
            outcome = RunSimulation(params, run, progress);
        });
    }
    if (outcome.stopped) {
        // Only the cache survives a cancelled run; the parameter set and the shown result stay as
        // they were.
        m_Run.cache = run.cache;
        emit RunCancelled();
        return false;
    }
    // The live set takes the run's outputs from the copy rather than being replaced by it, as
    // OpenDocument does.
    TakeOverRunOutputs(*m_pBar, params);
    m_Run = std::move(run);
    const bool levelsShown = outcome.levelsShown;
    m_nSelSpot = -1;
    emit SelectionCleared();
    if (levelsShown)
        emit LevelsChanged();
    emit SpotCountChanged(QString::fromStdString(SpotCountText(static_cast<int>(Spots().size()))));
    emit Updated();
    return true;
}

PatternOpenStatus CXelmorDoc::OpenDocument(const QString& path, QWidget* parent) {
    if (m_bRunning)
        return PatternOpenStatus::NotOpened;
    // The document is read and simulated on copies, as a run is; Cancel leaves it unopened.
    CParameterSet params = *m_pBar;
    SimulationResult run = WithoutSpots(m_Run);
    PatternOpenResult open;
    {
        const Running running(m_bRunning);
        RunWithProgress(QApplication::activeWindow(), [&](const RunProgress& progress) {
            open = OpenPatternDocument(path.toStdString(), params, run, *m_pSettings,
                                       m_strProgramDir.toStdString(), progress);
        });
    }
    // The cache is kept for every outcome, NotOpened included.
    m_Run.cache = run.cache;
    if (open.status != PatternOpenStatus::NotOpened) {
        *m_pBar = std::move(params);
        m_Run = std::move(run);
    }
    switch (open.status) {
    case PatternOpenStatus::Read:
        m_nSelSpot = -1;
        m_strPathName = path;
        SetTitle(QFileInfo(path).fileName());
        emit SelectionCleared();
        emit ParametersChanged();
        if (open.levelsShown)
            emit LevelsChanged();
        emit SpotCountChanged(
            QString::fromStdString(SpotCountText(static_cast<int>(Spots().size()))));
        emit Updated();
        emit FileUsed(path);
        break;
    case PatternOpenStatus::Reset:
        // The window names the file that was opened, but the document keeps no path to it:
        // a later Save asks for a name instead of overwriting the unreadable file unasked.
        ClearDocumentParts();
        m_strPathName.clear();
        SetTitle(QFileInfo(path).fileName());
        emit ParametersChanged();
        emit SpotCountChanged(QString());
        emit Updated();
        break;
    case PatternOpenStatus::NotOpened:
        break;
    }
    for (const Message& m : open.messages)
        ShowMessage(parent, m);
    return open.status;
}

bool CXelmorDoc::SaveDocument(const QString& path, QWidget* parent) {
    // The cursor is handled here without a Running scope, so m_bRunning stays false while saving.
    // It is restored before any message appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::optional<Message> failed = SavePatternDocument(path.toStdString(), *m_pBar);
    QApplication::restoreOverrideCursor();
    if (failed) {
        ShowMessage(parent, *failed);
        return false;
    }
    // The path and title change only after a successful write.
    m_strPathName = path;
    SetTitle(QFileInfo(path).fileName());
    emit FileUsed(path);
    return true;
}

void CXelmorDoc::OnFileSave(QWidget* parent) {
    // New patterns and Reset documents have no path, so Save becomes Save As.
    if (m_strPathName.isEmpty())
        OnFileSaveAs(parent);
    else
        SaveDocument(m_strPathName, parent);
}

void CXelmorDoc::OnFileSaveAs(QWidget* parent) {
    QString proposed = m_strPathName.isEmpty() ? m_strTitle : m_strPathName;
    // A proposal without a suffix gets one: "Pattern3" becomes "Pattern3.ptn".
    if (QFileInfo(proposed).suffix().isEmpty())
        proposed += QLatin1Char('.') + QLatin1String(kPatternExtension);
    const QString path =
        Files().Save(parent, QStringLiteral("Save As"), QString::fromLatin1(kPatternFilter),
                     QString::fromLatin1(kPatternExtension), QString(), proposed);
    // An empty path means the file dialog was cancelled.
    if (!path.isEmpty())
        SaveDocument(path, parent);
}

// Export changes neither the document's path nor its title.
void CXelmorDoc::OnExportTextfile(QWidget* parent) {
    const QString path =
        Files().Save(parent, QStringLiteral("Export the pattern as a textfile"),
                     QStringLiteral("Xelmorscope Text Files (*.pdat)|*.pdat|All Files (*.*)|*.*||"),
                     QStringLiteral("pdat"), QString(), QString());
    if (path.isEmpty())
        return;
    const CParameterSet& p = *m_pBar;
    if (const std::optional<Message> failed = SavePatternText(
            path.toStdString(), Spots(), p.m_SpotWidth, p.m_SpotHeight, p.m_ShiftX, p.m_ShiftY))
        ShowMessage(parent, *failed);
}

void CXelmorDoc::OnImportDataPattern(QWidget* parent) {
    CDlgMerge dialog(m_Merge1, m_Merge2, parent);
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    // The slots take the dialog's edits only after OK, slot 1 into m_Merge1 and slot 2 into
    // m_Merge2.
    ApplyMergeEdit(m_Merge1, dialog.TakeSlot(1));
    ApplyMergeEdit(m_Merge2, dialog.TakeSlot(2));
    emit Updated();
}

bool CXelmorDoc::OnCommand(int id, QWidget* parent) {
    // True means the id was handled, even when the action was cancelled or failed;
    // OnUpdateBarToApp's result is dropped.
    switch (id) {
    case ID_FILE_SAVE:
        OnFileSave(parent);
        return true;
    case ID_FILE_SAVE_AS:
        OnFileSaveAs(parent);
        return true;
    case ID_UPDATE_BAR_TO_APP:
        OnUpdateBarToApp();
        return true;
    case ID_STRUCTURE_FACTOR: {
        CDlgStructFact dialog(m_pBar->m_Recip, m_pBar->m_Elements, parent);
        RunModal(dialog);
        return true;
    }
    case ID_EXPORT_TEXTFILE:
        OnExportTextfile(parent);
        return true;
    case ID_IMPORT_DATA_PATTERN:
        OnImportDataPattern(parent);
        return true;
    case ID_LAB_ORIENTATION: {
        // The orientation tool receives m_applyOrientation, which is an empty function unless
        // SetApplyOrientation was called.
        CLabOrientations dialog(m_Run.orient, m_pBar, m_applyOrientation, parent);
        RunModal(dialog);
        return true;
    }
    default:
        return false;
    }
}

} // namespace xelmor
