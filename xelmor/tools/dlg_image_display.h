// "Recorded Image Display": a modeless window that sets how the recorded image is shown (black
// and white levels, automatic ones from its histogram, inversion, a false-colour map) and how
// the peaks found on it are drawn, with the button that finds them.
#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <memory>
#include <optional>

#include "xelmor/files/index_window_settings.h"
#include "xelmor/index/frame_display.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

namespace xelmor {

struct Frame;

class SettingsStore;
class CHistogramPicture;

class CDlgImageDisplay : public QDialog {
    Q_OBJECT
public:
    // `settings` holds how peaks are drawn and the spot search's threshold; every change is
    // stored in `store`.
    CDlgImageDisplay(IndexWindowSettings* settings, SettingsStore* store,
                     QWidget* parent = nullptr);
    ~CDlgImageDisplay() override;

    // The grey values of the recorded image shown (null: none) and its file name. With
    // automatic levels the levels follow the new image.
    void SetFrame(std::shared_ptr<const Frame> frame, const QString& fileName);
    // The look chosen: nothing while the image keeps the look it was decoded with (until the
    // user adjusts it, and whenever "Adjust the look of the image" is unchecked).
    std::optional<DisplayLevels> Levels() const;
    // The count of the found peaks, as the status bar shows it.
    void SetPeakCount(const QString& text);

signals:
    // The look of the image changed.
    void LevelsChanged();
    // How peaks are drawn changed.
    void PeakLookChanged();
    // "Find Spots" was pressed.
    void FindSpotsRequested();

private:
    void BuildControls();
    // The automatic levels of the frame into the level boxes.
    void TakeAutomaticLevels();
    // The user changed the look: the image is adjusted from now on.
    void OnLookTouched();
    void OnLevelEdited();
    void EmitLevels();
    void StoreSettings();
    QComboBox* ColourBox(const char* name, int rgb);

    IndexWindowSettings* m_pSettings;
    SettingsStore* m_pStore;
    std::shared_ptr<const Frame> m_pFrame;
    FrameHistogram m_Histogram;
    bool m_bSetting = false; // controls change by program, not by the user

    QLabel* m_pInfo = nullptr;
    CHistogramPicture* m_pPicture = nullptr;
    QCheckBox* m_pAdjust = nullptr;
    QCheckBox* m_pAutomatic = nullptr;
    QDoubleSpinBox* m_pBlack = nullptr;
    QDoubleSpinBox* m_pWhite = nullptr;
    QCheckBox* m_pInvert = nullptr;
    QComboBox* m_pMap = nullptr;
    QDoubleSpinBox* m_pThreshold = nullptr;
    QLabel* m_pPeakCount = nullptr;
    QComboBox* m_pPeakColor = nullptr;
    QComboBox* m_pUnmatchedColor = nullptr;
    QComboBox* m_pResidualColor = nullptr;
    QSpinBox* m_pRingRadius = nullptr;
    QSpinBox* m_pResidualScale = nullptr;
    std::array<QComboBox*, 4> m_pGrainColors{};
};

} // namespace xelmor
