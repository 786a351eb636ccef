/*
 * Runs the window that chooses how the recorded image is drawn and how found peaks are marked.
 * SetFrame takes a new image, computes its histogram, resets the level ranges and, with automatic
 * levels on, the levels; then the histogram picture repaints and LevelsChanged is emitted. Any
 * user touch on a look control turns adjustment on, and Levels() reports a look only while
 * adjustment is on. Each peak, colour or threshold control runs StoreSettings, which copies them
 * all into the shared settings and the store. m_bSetting marks code-made changes so their handlers
 * stay silent.
 */
#include "xelmor/tools/dlg_image_display.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <string>

#include "structfile/number_format.h"
#include "xelmor/index/frame.h"

namespace xelmor {

// The histogram of the grey values, counts on a logarithmic scale, with the black and the white
// level marked.
class CHistogramPicture : public QWidget {
public:
    // The height is fixed and the width follows the layout, so the number of columns in paintEvent
    // changes with the window width.
    explicit CHistogramPicture(QWidget* parent) : QWidget(parent) {
        setMinimumSize(240, 70);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Only the pointer is kept, not a copy: the histogram must outlive its use here, and a caller
    // that changes it must call Show again to repaint.
    void Show(const FrameHistogram* histogram, std::optional<DisplayLevels> levels) {
        m_pHistogram = histogram;
        m_Levels = levels;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().base());
        p.setPen(palette().mid().color());
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        if (!m_pHistogram || m_pHistogram->counts.empty())
            return;
        const auto& counts = m_pHistogram->counts;
        const int w = width() - 2, h = height() - 2;
        // Columns of the picture each take the largest count of their bins.
        std::vector<double> column(static_cast<std::size_t>(std::max(1, w)), 0.0);
        for (std::size_t i = 0; i < counts.size(); ++i) {
            // Bin i falls in column floor(i * w / bins): with 1000 bins and w = 238, bin 500 goes
            // to column 119 and bin 999 to column 237. With fewer bins than columns some columns
            // stay at 0 and draw nothing, and log1p maps a count of 0 to 0, so empty bins add no
            // height.
            const auto c = static_cast<std::size_t>(static_cast<double>(i) * w /
                                                    static_cast<double>(counts.size()));
            // The clamp keeps the index inside the vector, which has at least one element even
            // when the widget is narrower than two pixels.
            column[std::min(c, column.size() - 1)] = std::max(
                column[std::min(c, column.size() - 1)], std::log1p(static_cast<double>(counts[i])));
        }
        const double top = *std::max_element(column.begin(), column.end());
        p.setPen(palette().text().color());
        for (int x = 0; x < w; ++x) {
            const double v = column[static_cast<std::size_t>(x)];
            // Bars grow up from the bottom row h; the tallest column reaches h - (h - 1) = 1, the
            // top inner row.
            if (v > 0 && top > 0)
                p.drawLine(x + 1, h, x + 1, h - static_cast<int>(v / top * (h - 1)));
        }
        if (!m_Levels)
            return;
        const double lo = m_pHistogram->min, hi = m_pHistogram->max;
        // Levels map linearly from the histogram's min..max onto x = 1..w: with min 0, max 1000
        // and w = 238, a black level of 250 lands at 1 + lround(59.25) = 60. Levels outside the
        // grey range land outside the bars, and a flat image (max equal to min) puts both lines at
        // x = 1.
        const auto at = [&](double v) {
            return 1 + static_cast<int>(std::lround(hi > lo ? (v - lo) / (hi - lo) * (w - 1) : 0));
        };
        // The black level is blue and the white level red, each two pixels wide; the white line is
        // drawn last, so it covers the black one where they meet.
        p.setPen(QPen(QColor(0, 0, 255), 2));
        p.drawLine(at(m_Levels->black), 1, at(m_Levels->black), h);
        p.setPen(QPen(QColor(255, 0, 0), 2));
        p.drawLine(at(m_Levels->white), 1, at(m_Levels->white), h);
    }

private:
    const FrameHistogram* m_pHistogram = nullptr;
    std::optional<DisplayLevels> m_Levels;
};

namespace {

// A colour's name and its 0xRRGGBB value; the value is what the settings store and what ColourBox
// matches against.
struct NamedColour {
    const char* name;
    int rgb;
};

// The colours offered for peaks and residual lines.
constexpr NamedColour kColours[] = {
    {"Green", 0x00E000},
    {"Magenta", 0xFF00FF},
    {"Orange", 0xFF8000},
    {"Cyan", 0x00FFFF},
    {"Yellow", 0xFFFF00},
    {"Blue", 0x0000FF},
    {"Red", 0xFF0000},
    {"Black", 0x000000},
    {"White", 0xFFFFFF},
    // The grains' own colours.
    {"Coral", 0xFF4040},
    {"Sky", 0x00C0FF},
    {"Gold", 0xFFD000},
    {"Violet", 0xC060FF},
};

QString Num(double v, int decimals) {
    return QString::fromStdString(FormatNumber(v, decimals));
}

} // namespace

// SetFrame(nullptr) starts the dialog with the no-image text and the look controls disabled; its
// LevelsChanged is emitted before anyone outside can have connected.
CDlgImageDisplay::CDlgImageDisplay(IndexWindowSettings* settings, SettingsStore* store,
                                   QWidget* parent)
    : QDialog(parent), m_pSettings(settings), m_pStore(store) {
    setWindowTitle(QStringLiteral("Recorded Image Display"));
    setModal(false);
    BuildControls();
    SetFrame(nullptr, QString());
}

CDlgImageDisplay::~CDlgImageDisplay() = default;

// Lists every named colour with a swatch and its rgb as item data, selects the item whose data
// equals rgb, and only then connects the change signal, so filling the box and making the first
// selection store nothing. A value missing from the table is added as a hex item, 0x123456 showing
// as "#123456", and selected.
QComboBox* CDlgImageDisplay::ColourBox(const char* name, int rgb) {
    auto* box = new QComboBox(this);
    box->setObjectName(QLatin1String(name));
    for (const NamedColour& c : kColours) {
        QPixmap swatch(12, 12);
        swatch.fill(QColor::fromRgb(static_cast<QRgb>(c.rgb)));
        box->addItem(QIcon(swatch), QString::fromLatin1(c.name), c.rgb);
    }
    int at = box->findData(rgb);
    if (at < 0) {
        // A colour stored by hand keeps its place in the list.
        box->addItem(QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')), rgb);
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
    connect(box, &QComboBox::currentIndexChanged, this, [this] { StoreSettings(); });
    return box;
}

void CDlgImageDisplay::BuildControls() {
    auto* top = new QVBoxLayout(this);

    // The look of the image.
    auto* look = new QGroupBox(QStringLiteral("Image"), this);
    auto* lookLayout = new QVBoxLayout(look);
    m_pInfo = new QLabel(look);
    m_pInfo->setObjectName(QStringLiteral("displayImageInfo"));
    m_pInfo->setWordWrap(true);
    m_pPicture = new CHistogramPicture(look);
    m_pAdjust = new QCheckBox(QStringLiteral("&Adjust the look of the image"), look);
    m_pAdjust->setObjectName(QStringLiteral("displayAdjust"));
    m_pAutomatic = new QCheckBox(QStringLiteral("Auto&matic levels from the histogram"), look);
    m_pAutomatic->setObjectName(QStringLiteral("displayAutomatic"));
    m_pAutomatic->setChecked(true);
    m_pBlack = new QDoubleSpinBox(look);
    m_pBlack->setObjectName(QStringLiteral("displayBlack"));
    m_pWhite = new QDoubleSpinBox(look);
    m_pWhite->setObjectName(QStringLiteral("displayWhite"));
    for (QDoubleSpinBox* b : {m_pBlack, m_pWhite}) {
        // Without keyboard tracking, valueChanged fires once a typed value is committed rather
        // than at every keystroke, so a typed level ends automatic levels only once.
        b->setKeyboardTracking(false);
        b->setDecimals(0);
    }
    m_pInvert = new QCheckBox(QStringLiteral("&Invert"), look);
    m_pInvert->setObjectName(QStringLiteral("displayInvert"));
    m_pMap = new QComboBox(look);
    m_pMap->setObjectName(QStringLiteral("displayColourMap"));
    // Levels() casts the combo's index to ColourMap, so the items must stay in the order of
    // kColourMapNames.
    for (const char* name : kColourMapNames)
        m_pMap->addItem(QString::fromLatin1(name));
    auto* levels = new QFormLayout;
    levels->addRow(QStringLiteral("&Black level:"), m_pBlack);
    levels->addRow(QStringLiteral("&White level:"), m_pWhite);
    levels->addRow(QStringLiteral("&Colours:"), m_pMap);
    lookLayout->addWidget(m_pInfo);
    lookLayout->addWidget(m_pPicture);
    lookLayout->addWidget(m_pAdjust);
    lookLayout->addWidget(m_pAutomatic);
    lookLayout->addLayout(levels);
    lookLayout->addWidget(m_pInvert);
    top->addWidget(look);

    // The found peaks.
    auto* peaks = new QGroupBox(QStringLiteral("Found peaks"), this);
    auto* peakLayout = new QVBoxLayout(peaks);
    auto* find = new QPushButton(QStringLiteral("Find &Spots"), peaks);
    find->setObjectName(QStringLiteral("findSpotsButton"));
    find->setAutoDefault(false);
    find->setToolTip(QStringLiteral("Find the spots of the recorded image"));
    m_pPeakCount = new QLabel(peaks);
    m_pPeakCount->setObjectName(QStringLiteral("peakCountText"));
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(find);
    findRow->addWidget(m_pPeakCount, 1);
    m_pThreshold = new QDoubleSpinBox(peaks);
    m_pThreshold->setObjectName(QStringLiteral("spotThreshold"));
    m_pThreshold->setRange(kSpotThresholdRange.min, kSpotThresholdRange.max);
    m_pThreshold->setSingleStep(0.5);
    m_pThreshold->setDecimals(1);
    // Values are set before the connections at the end of this method, so building the controls
    // writes no settings.
    m_pThreshold->setValue(m_pSettings->spotThreshold);
    m_pThreshold->setToolTip(
        QStringLiteral("A spot stands this many times the noise above the background"));
    m_pPeakColor = ColourBox("peakColor", m_pSettings->peakColor);
    m_pUnmatchedColor = ColourBox("unmatchedPeakColor", m_pSettings->unmatchedColor);
    m_pResidualColor = ColourBox("residualColor", m_pSettings->residualColor);
    m_pRingRadius = new QSpinBox(peaks);
    m_pRingRadius->setObjectName(QStringLiteral("peakRingRadius"));
    m_pRingRadius->setRange(static_cast<int>(kRingRadiusRange.min),
                            static_cast<int>(kRingRadiusRange.max));
    m_pRingRadius->setValue(m_pSettings->ringRadius);
    m_pRingRadius->setSuffix(QStringLiteral(" x 0.1 mm"));
    m_pResidualScale = new QSpinBox(peaks);
    m_pResidualScale->setObjectName(QStringLiteral("residualScale"));
    m_pResidualScale->setRange(static_cast<int>(kResidualScaleRange.min),
                               static_cast<int>(kResidualScaleRange.max));
    m_pResidualScale->setValue(m_pSettings->residualScale);
    m_pResidualScale->setPrefix(QStringLiteral("x "));
    // Each grain's simulated spots are drawn in its colour; grain 5 takes grain 1's again.
    auto* grainRow = new QHBoxLayout;
    for (std::size_t i = 0; i < m_pGrainColors.size(); ++i) {
        const std::string name = "grainColor" + std::to_string(i + 1);
        m_pGrainColors[i] = ColourBox(name.c_str(), m_pSettings->grainColors[i]);
        m_pGrainColors[i]->setToolTip(
            QStringLiteral("The colour of the spots of grain %1 found by Auto Index").arg(i + 1));
        grainRow->addWidget(m_pGrainColors[i]);
    }
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Threshold (noise sigmas):"), m_pThreshold);
    form->addRow(QStringLiteral("&Peak rings:"), m_pPeakColor);
    form->addRow(QStringLiteral("&Unmatched peaks:"), m_pUnmatchedColor);
    form->addRow(QStringLiteral("Residual &lines:"), m_pResidualColor);
    form->addRow(QStringLiteral("Ring &radius:"), m_pRingRadius);
    form->addRow(QStringLiteral("Residual lines &drawn:"), m_pResidualScale);
    form->addRow(QStringLiteral("Grains 1 to 4:"), grainRow);
    auto* hint =
        new QLabel(QStringLiteral("Shift + click on the film takes away the peak under the "
                                  "pointer, or adds one there."),
                   peaks);
    hint->setWordWrap(true);
    peakLayout->addLayout(findRow);
    peakLayout->addLayout(form);
    peakLayout->addWidget(hint);
    top->addWidget(peaks);

    connect(find, &QPushButton::clicked, this, &CDlgImageDisplay::FindSpotsRequested);
    connect(m_pAdjust, &QCheckBox::toggled, this, [this] {
        if (!m_bSetting)
            EmitLevels();
    });
    // Turning automatic on loads the automatic levels quietly, because TakeAutomaticLevels sets
    // m_bSetting, and then marks the look as adjusted; turning it off only marks the look adjusted
    // and keeps the present levels.
    connect(m_pAutomatic, &QCheckBox::toggled, this, [this](bool on) {
        if (m_bSetting)
            return;
        if (on)
            TakeAutomaticLevels();
        OnLookTouched();
    });
    // Any level change by the user, the arrows included, ends automatic levels through
    // OnLevelEdited.
    connect(m_pBlack, &QDoubleSpinBox::valueChanged, this, [this] { OnLevelEdited(); });
    connect(m_pWhite, &QDoubleSpinBox::valueChanged, this, [this] { OnLevelEdited(); });
    connect(m_pInvert, &QCheckBox::toggled, this, [this] { OnLookTouched(); });
    connect(m_pMap, &QComboBox::currentIndexChanged, this, [this] { OnLookTouched(); });
    connect(m_pThreshold, &QDoubleSpinBox::valueChanged, this, [this] { StoreSettings(); });
    for (QSpinBox* b : {m_pRingRadius, m_pResidualScale})
        connect(b, &QSpinBox::valueChanged, this, [this] { StoreSettings(); });
}

void CDlgImageDisplay::SetFrame(std::shared_ptr<const Frame> frame, const QString& fileName) {
    m_pFrame = std::move(frame);
    m_Histogram = m_pFrame ? HistogramOf(m_pFrame->View()) : FrameHistogram{};
    // m_bSetting covers the range and value changes below: clamping the spin boxes to a new range
    // can emit valueChanged, which must neither end automatic levels nor emit the look halfway
    // through.
    m_bSetting = true;
    if (m_pFrame) {
        m_pInfo->setText(QStringLiteral("%1: %2 x %3 pixels, grey values %4 to %5")
                             .arg(fileName)
                             .arg(m_pFrame->width)
                             .arg(m_pFrame->height)
                             .arg(Num(m_Histogram.min, 6))
                             .arg(Num(m_Histogram.max, 6)));
        // The span is at least 1 so that a flat image still gets a usable range, and the boxes
        // allow one span beyond each end. With grey values 100 to 4100 the span is 4000, the range
        // -3900 to 8100 and the step 40.
        const double span = std::max(1.0, m_Histogram.max - m_Histogram.min);
        for (QDoubleSpinBox* b : {m_pBlack, m_pWhite}) {
            b->setRange(m_Histogram.min - span, m_Histogram.max + span);
            b->setSingleStep(std::max(1.0, std::round(span / 100)));
        }
        // Levels set by hand stay, clamped to the new range; only automatic levels follow the new
        // image.
        if (m_pAutomatic->isChecked())
            TakeAutomaticLevels();
    } else {
        m_pInfo->setText(QStringLiteral("No recorded image"));
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_pAdjust, m_pAutomatic, m_pBlack, m_pWhite,
                                                      m_pInvert, m_pMap})
        w->setEnabled(m_pFrame != nullptr);
    m_bSetting = false;
    // The picture and the signal come after m_bSetting is cleared, once per SetFrame whatever
    // changed.
    m_pPicture->Show(&m_Histogram, Levels());
    emit LevelsChanged();
}

// The earlier flag is restored rather than cleared, because SetFrame calls this with m_bSetting
// already set and must keep it set until it is done.
void CDlgImageDisplay::TakeAutomaticLevels() {
    const DisplayLevels automatic = AutoLevels(m_Histogram);
    const bool was = m_bSetting;
    m_bSetting = true;
    m_pBlack->setValue(automatic.black);
    m_pWhite->setValue(automatic.white);
    m_bSetting = was;
}

std::optional<DisplayLevels> CDlgImageDisplay::Levels() const {
    if (!m_pFrame || !m_pAdjust->isChecked())
        return std::nullopt;
    DisplayLevels l;
    l.black = m_pBlack->value();
    l.white = m_pWhite->value();
    l.invert = m_pInvert->isChecked();
    // An index of -1 (no item) or one past the names is clamped into range, so the cast yields a
    // listed map.
    l.map = static_cast<ColourMap>(
        std::clamp(m_pMap->currentIndex(), 0, static_cast<int>(kColourMapNames.size()) - 1));
    return l;
}

// When adjustment was off, the box is checked with m_bSetting set, so its own handler returns
// early and EmitLevels below runs exactly once.
void CDlgImageDisplay::OnLookTouched() {
    if (m_bSetting)
        return;
    if (!m_pAdjust->isChecked()) {
        // Checking the box shows the adjusted look through its own signal.
        m_bSetting = true;
        m_pAdjust->setChecked(true);
        m_bSetting = false;
    }
    EmitLevels();
}

// Automatic levels are unchecked with m_bSetting set, so that box's handler does not run
// OnLookTouched a second time.
void CDlgImageDisplay::OnLevelEdited() {
    if (m_bSetting)
        return;
    // Levels typed by hand are no longer the automatic ones.
    m_bSetting = true;
    m_pAutomatic->setChecked(false);
    m_bSetting = false;
    OnLookTouched();
}

void CDlgImageDisplay::EmitLevels() {
    m_pPicture->Show(&m_Histogram, Levels());
    emit LevelsChanged();
}

// Every peak control is read, not just the one that changed, so the settings match the whole
// dialog. Grain boxes still null are skipped, and without a store the settings change only in
// memory; PeakLookChanged follows each store.
void CDlgImageDisplay::StoreSettings() {
    IndexWindowSettings& s = *m_pSettings;
    s.spotThreshold = m_pThreshold->value();
    s.peakColor = m_pPeakColor->currentData().toInt();
    s.unmatchedColor = m_pUnmatchedColor->currentData().toInt();
    s.residualColor = m_pResidualColor->currentData().toInt();
    s.ringRadius = m_pRingRadius->value();
    s.residualScale = m_pResidualScale->value();
    for (std::size_t i = 0; i < m_pGrainColors.size(); ++i)
        if (m_pGrainColors[i])
            s.grainColors[i] = m_pGrainColors[i]->currentData().toInt();
    if (m_pStore)
        WriteIndexWindowSettings(*m_pStore, s);
    emit PeakLookChanged();
}

void CDlgImageDisplay::SetPeakCount(const QString& text) {
    m_pPeakCount->setText(text);
}

} // namespace xelmor
