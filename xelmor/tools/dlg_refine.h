// "Refine": a modeless window that refines the pattern on show against the observed peaks by
// least squares (the orientation always; the cell's shape, the distance, the tilt and the shift
// when asked), shows the RMS before and after and every value with its uncertainty (and with
// the cell's shape the lattice parameters and the deviatoric strain, to be copied as text),
// applies the values to the control panel, and takes them back.
#pragma once

#include <QDialog>

#include <memory>
#include <optional>

#include "xelmor/core/params.h"
#include "xelmor/files/index_window_settings.h"
#include "xelmor/tools/index_hooks.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace xelmor {

class SettingsStore;
// (xelmor/index/refine.h, declared only: see index_texts.h.)
struct RefineResult;

// The values a refinement changes, as they were before it was applied: the orientation (the
// planes and the rotations), the detector and the cell's shape.
struct RefinedState {
    double H = 0, K = 0, L = 0, h = 0, k = 0, l = 0;
    double rot1 = 0, rot2 = 0, rot3 = 0;
    double D = 0, tilt = 0, shiftX = 0, shiftY = 0; // 0.1 mm, degrees
    double b = 0, c = 0, alpha = 0, beta = 0, gamma = 0;
    ReciprocalBasis recip;

    static RefinedState Of(const CParameterSet& p);
    void Restore(CParameterSet& p) const;
};

class CDlgRefine : public QDialog {
    Q_OBJECT
public:
    // Works on the program's parameter set; what to refine and the match radius live in
    // `settings` (every change stored in `store`).
    CDlgRefine(CParameterSet* params, IndexWindowSettings* settings, SettingsStore* store,
               QWidget* parent = nullptr);
    ~CDlgRefine() override;

    void SetHooks(IndexHooks hooks) { m_hooks = std::move(hooks); }

    // "Refine": refines the pattern on show against the peaks (found first when there are
    // none yet) and shows the result; nothing is applied yet. False when it was refused (after
    // the message) or cancelled.
    bool Refine();
    // "Apply": the refined values go into the parameter set and the control panel, and the
    // pattern follows. False when there is nothing to apply or the run was cancelled.
    bool Apply();
    // "Take Back": the values from before the last Apply come back, and the pattern follows.
    bool TakeBack();
    bool CanApply() const;
    bool CanTakeBack() const { return m_Before.has_value(); }
    // A new document: the result and what could be taken back are gone.
    void Forget();

    const RefineResult* Result() const { return m_pResult.get(); }

signals:
    // Whether a refinement can be applied or taken back changed.
    void StateChanged();

protected:
    // Enter never closes the window.
    void accept() override {}

private:
    void BuildControls();
    void ReadOptions();
    void ShowResult();
    void UpdateButtons();

    CParameterSet* m_pParams;
    IndexWindowSettings* m_pSettings;
    SettingsStore* m_pStore;
    IndexHooks m_hooks;
    std::shared_ptr<const RefineResult> m_pResult;
    std::optional<RefinedState> m_Before;
    bool m_bApplied = false; // the result on show is the pattern's

    QCheckBox* m_pDistance = nullptr;
    QCheckBox* m_pTilt = nullptr;
    QCheckBox* m_pShift = nullptr;
    QCheckBox* m_pStrain = nullptr;
    QPlainTextEdit* m_pStrainText = nullptr;
    QPushButton* m_pCopyStrain = nullptr;
    QLabel* m_pBefore = nullptr;
    QLabel* m_pAfter = nullptr;
    QTableWidget* m_pValues = nullptr;
    QPushButton* m_pApply = nullptr;
    QPushButton* m_pTakeBack = nullptr;
};

} // namespace xelmor
