// The document of Xelmor: the result of the last simulation run, the selection, the two merged
// text patterns and the recorded image shown behind the pattern.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "xelmor/core/params.h"
#include "xelmor/core/simulation.h"
#include "xelmor/files/pattern_doc.h"
#include "xelmor/files/pattern_text.h"
#include "xelmor/index/peaks.h"

class QWidget;

namespace xelmor {

// (Defined in xelmor/index.)
struct Frame;
struct MatchResult;

class SettingsStore;

class CXelmorDoc : public QObject {
    Q_OBJECT
public:
    // The document works on the program's one parameter set; `programDir` is the folder of the
    // running program (the default spectrum lies there).
    CXelmorDoc(CParameterSet* params, SettingsStore* settings, QString programDir,
               QObject* parent = nullptr);

    // The spots of the last run, strongest first (the run's result keeps them).
    std::vector<CDot>& Spots() { return m_Run.spots; }
    const std::vector<CDot>& Spots() const { return m_Run.spots; }

    // A new pattern: the title "Pattern%d" with the next number, then ResetPattern.
    bool OnNewDocument();
    // Brings the document and the parameter set to the start of a new pattern; a default
    // spectrum that cannot be read is reported.
    void ResetPattern();
    // Command 32878: runs the simulation and asks the views to update. A long run shows its
    // progress with Cancel; a cancelled run changes nothing and sends RunCancelled. Returns
    // whether the run was made: false when cancelled, or when asked for while a run is under
    // way (by a timer or a posted command), which is refused without a signal.
    bool OnUpdateBarToApp();
    // Whether a run is under way (its window waits for it).
    bool IsRunning() const { return m_bRunning; }

    // Reads the pattern document at `path` and shows what the read reports. Read: the document
    // takes the file's name. Reset: the content could not be read; the document is an empty
    // pattern under the file's name but without its path (so a later Save asks for a name and
    // cannot overwrite the unreadable file unasked).
    // NotOpened: nothing changed.
    PatternOpenStatus OpenDocument(const QString& path, QWidget* parent);
    // Writes the pattern document to `path` and takes its name; false (after the message) when
    // the file could not be written.
    bool SaveDocument(const QString& path, QWidget* parent);

    // The document's commands: Save, Save As, the pattern text export, the merge import, the
    // structure factor calculator, the simulation run, the lab orientation and the peak files.
    // False for a command the document does not handle.
    bool OnCommand(int id, QWidget* parent);

    // How a tool that set a new orientation has it shown: the panel's rotation edits become "0"
    // and its update cycle runs (the main window provides it).
    void SetApplyOrientation(std::function<void()> apply) { m_applyOrientation = std::move(apply); }

    // The observed peaks (mm, detector coordinates, strongest first): found on the recorded
    // image, edited by hand or read from a peak file. They lie where they were observed with the
    // film shift of the pattern on show, and move with the film when a run shifts it.
    const PeakList& Peaks() const { return m_Peaks; }
    // Takes new peaks, observed with the film shift of the pattern on show (`inverted`: they
    // are dark spots on a light ground), and matches them to the spots.
    void SetPeaks(PeakList peaks, bool inverted = false);
    // Whether the peaks are dark spots on a light ground (the last spot search said so).
    bool PeaksInverted() const { return m_bPeaksInverted; }
    // The spots of the pattern on show matched to the peaks within the radius; spot indices
    // refer to Spots(). Null while there are no peaks.
    const MatchResult* PeakMatch() const { return m_pPeakMatch.get(); }
    void SetMatchRadius(double radiusMm);

    QString Title() const { return m_strTitle; }
    // The file the document was read from or saved to; empty for a new pattern.
    QString PathName() const { return m_strPathName; }

    CParameterSet* m_pBar;
    SimulationResult m_Run; // spots, film area, spot 000, run shifts, orientation
    int m_nSelSpot = -1;
    MergeSlot m_Merge1{1}, m_Merge2{2};
    // The recorded image behind the pattern, its file name (without folder), its size in
    // pixels and its displayed size in 0.1 mm.
    std::unique_ptr<QImage> m_pBackImage;
    QString m_strBackFile;
    // Its grey values, as the spot search reads them; null without an image or when they
    // could not be had.
    std::shared_ptr<const Frame> m_pBackFrame;
    int m_BackPixelWidth = 0, m_BackPixelHeight = 0;
    double m_BackWidth = 0, m_BackHeight = 0;
    // A detector file's full path and the frame of its stack that is shown (a count of 0: a
    // picture read by Qt's image readers).
    QString m_strBackPath;
    qint64 m_nBackFrame = 0, m_nBackFrames = 0;
    // Number of the next default title; grows with every new pattern for the program's life.
    int m_nPatternNo = 1;

signals:
    // The views redraw (after a run, a reset or a change of the merged patterns).
    void Updated();
    // The title changed.
    void TitleChanged(const QString& title);
    // The panel's spot-count text.
    void SpotCountChanged(const QString& text);
    // The selection is gone: the panel empties its Reflection and Wavelength boxes and the spot
    // details are cleared.
    void SelectionCleared();
    // Every parameter may have changed (reset, document read): the panel rewrites its controls.
    void ParametersChanged();
    // A run re-expressed the saturation and truncation fractions: the panel shows them again.
    void LevelsChanged();
    // A document file was read or written under this path (the recent-file list takes it).
    void FileUsed(const QString& path);
    // The user cancelled a run: the pattern and the parameter set are those before it, and
    // whoever changed the parameters for it puts them back.
    void RunCancelled();
    // The peaks changed (new ones, edited, or moved with the film).
    void PeaksChanged();
    // The match of the peaks to the spots changed (after the peaks, or after a run).
    void PeakMatchChanged();

private:
    // The document's own part of a reset: merge slots, recorded image and selection.
    void ClearDocumentParts();
    void SetTitle(const QString& title);
    void OnFileSave(QWidget* parent);
    void OnFileSaveAs(QWidget* parent);
    // 32820: writes the pattern text file the user names.
    void OnExportTextfile(QWidget* parent);
    // 32923: the merge dialog; on OK the slots take its result and the views redraw.
    void OnImportDataPattern(QWidget* parent);
    // The peak file commands: reads the peaks of a file the user picks, writes them to one.
    void OnLoadPeaks(QWidget* parent);
    void OnSavePeaks(QWidget* parent);
    // Moves the peaks with the film when a run shifted it, and matches them to the spots;
    // `replaced`: the peaks are new.
    void UpdatePeakMatch(bool replaced = false);

    SettingsStore* m_pSettings;
    QString m_strProgramDir;
    std::function<void()> m_applyOrientation;
    QString m_strTitle;
    QString m_strPathName;
    bool m_bRunning = false;
    PeakList m_Peaks;
    bool m_bPeaksInverted = false;
    double m_PeaksShiftX = 0, m_PeaksShiftY = 0; // the film shift the peaks lie at, mm
    double m_MatchRadiusMm = 0.5;
    std::shared_ptr<const MatchResult> m_pPeakMatch;
};

// The file filter and extension of peak files in the file dialogs.
inline constexpr const char* kPeakFilter = "Peak Files (*.peaks)|*.peaks|All Files (*.*)|*.*||";
inline constexpr const char* kPeakExtension = "peaks";

// The file filter of pattern documents in the file dialogs.
inline constexpr const char* kPatternFilter =
    "Xelmorscope Files (*.ptn)|*.ptn|All Files (*.*)|*.*||";
inline constexpr const char* kPatternExtension = "ptn";

} // namespace xelmor
