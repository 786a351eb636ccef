// "Auto Index": a modeless window that finds the crystal's orientation from the observed peaks
// alone and lists the ranked solutions; selecting a row, or stepping with UP and DOWN, simulates
// it as the look-up table simulates a pair. Asked for several grains or further phases, it finds
// the grains one after another, lists them, and lists the solutions of the grain selected.
#pragma once

#include <QDialog>

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "xelmor/core/spot.h"

#include "xelmor/core/params.h"
#include "xelmor/files/index_window_settings.h"
#include "xelmor/tools/index_hooks.h"

class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace xelmor {

class SettingsStore;
// (xelmor/index/indexing.h, declared only: see index_texts.h.)
struct IndexResult;
struct IndexSolution;
struct GrainSearch;
struct IndexOptions;

class CDlgAutoIndex : public QDialog {
    Q_OBJECT
public:
    // Works on the program's parameter set; the options live in `settings` and every change is
    // stored in `store`.
    CDlgAutoIndex(CParameterSet* params, IndexWindowSettings* settings, SettingsStore* store,
                  QWidget* parent = nullptr);
    ~CDlgAutoIndex() override;

    void SetHooks(IndexHooks hooks) { m_hooks = std::move(hooks); }

    // The menu's "Auto Index...": searches, unless the solutions listed are those of the peaks
    // as they are now.
    void SearchIfStale();

    // "Search": finds the spots first when there are no peaks yet, indexes the peaks with a
    // progress bar and Cancel, lists the solutions and simulates the first. False when nothing
    // was listed: the inputs or the peaks are missing, no solution was found (after the
    // message), or the user cancelled (then the list, the parameters and the pattern are as
    // they were).
    bool Search();

    // The solutions listed, best first.
    int SolutionCount() const;
    const IndexSolution& Solution(int row) const;
    QTableWidget* Table() const { return m_pTable; }

    // The further phases' crystal files, in the order they were added; kept with the settings
    // (a file that is gone by the next search says so then).
    const QStringList& PhaseFiles() const { return m_PhaseFiles; }
    // "Add Phase...": a crystal file (.struct or .cif) chosen in the file dialog joins the
    // phases when it can be read (else its message is shown). False when nothing was added.
    bool AddPhase();
    // The grains of the last search with several grains or phases (none after a single-crystal
    // search), their simulated spots in the order found, and the grain whose solutions are
    // listed.
    int GrainCount() const;
    std::vector<std::vector<CDot>> GrainSpots() const;
    int CurrentGrain() const { return m_CurrentGrain; }
    QTableWidget* GrainTable() const { return m_pGrainTable; }

signals:
    // "Refine..." was pressed.
    void RefineRequested();
    // An option changed (the match radius among them).
    void OptionsChanged();
    // A search listed its solutions and the first is simulated.
    void SolutionsListed();
    // A search listed its grains (none after a single-crystal search): their spots are drawn.
    void GrainsListed();

protected:
    // Enter never closes the window.
    void accept() override {}

private:
    void BuildControls();
    void ReadOptions();
    void FillTable();
    void OnRowSelected(int row);
    // The grain search: with several grains sought or further phases.
    bool SearchGrains(const CParameterSet& params, const PeakList& peaks,
                      const IndexOptions& options);
    void FillGrainTable();
    void OnGrainSelected(int row);
    void UpdatePhaseButtons();
    // The phase list changed: stored, and the minimum matched follows the search it asks for.
    void PhasesChanged();
    // Until the user chooses the minimum matched, its box shows the default of the search the
    // options ask for.
    void ShowMinMatched();

    CParameterSet* m_pParams;
    IndexWindowSettings* m_pSettings;
    SettingsStore* m_pStore;
    IndexHooks m_hooks;
    std::shared_ptr<const IndexResult> m_pResult;
    std::shared_ptr<const GrainSearch> m_pGrainSearch;
    int m_CurrentGrain = -1;
    QStringList m_PhaseFiles;
    // The further phase's crystal that selecting its grain put into the parameter set (none while
    // the pattern's own crystal is there).
    std::optional<CrystalData> m_ShownPhase;
    PeakList m_SearchedPeaks; // the peaks of the solutions listed
    bool m_bFilling = false;

    QSpinBox* m_pPeaks = nullptr;
    QDoubleSpinBox* m_pRadius = nullptr;
    QDoubleSpinBox* m_pTolerance = nullptr;
    QSpinBox* m_pLimit = nullptr;
    QSpinBox* m_pSolutions = nullptr;
    QSpinBox* m_pGrains = nullptr;
    QSpinBox* m_pMinMatched = nullptr;
    QListWidget* m_pPhases = nullptr;
    QPushButton* m_pRemovePhase = nullptr;
    QTableWidget* m_pGrainTable = nullptr;
    QLabel* m_pSummary = nullptr;
    QTableWidget* m_pTable = nullptr;
};

} // namespace xelmor
