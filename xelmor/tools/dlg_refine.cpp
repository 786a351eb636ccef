/*
 * Drives the Refine window. The check boxes choose what the solver may free besides the
 * orientation, and each toggle is written at once into the shared index-window settings (and saved
 * when a store is given). Refine snapshots the parameter set and the peaks, runs RefinePattern
 * under a progress window and keeps the result. Apply hands that result to the simulate hook,
 * remembering the earlier values as a RefinedState that Take Back restores through the same hook.
 * m_pResult, m_Before and m_bApplied together decide which buttons are enabled, and each change to
 * them ends in UpdateButtons, which also emits StateChanged.
 */
#include "xelmor/tools/dlg_refine.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "xelmor/index/apply.h"
#include "xelmor/index/index_texts.h"
#include "xelmor/index/refine.h"
#include "xelmor/ui/run_progress.h"
#include "xelmor/ui/seams.h"

namespace xelmor {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

// Reads exactly the fields that Restore writes back, so a Take Back returns the planes, rotations,
// detector values, cell shape and reciprocal basis in one step. A field added to one of the two
// must be added to the other. The cell length a is not among them, matching the strain option that
// holds it.
RefinedState RefinedState::Of(const CParameterSet& p) {
    RefinedState s;
    s.H = p.m_H, s.K = p.m_K, s.L = p.m_L;
    s.h = p.m_h, s.k = p.m_k, s.l = p.m_l;
    s.rot1 = p.m_Rot1, s.rot2 = p.m_Rot2, s.rot3 = p.m_Rot3;
    s.D = p.m_D, s.tilt = p.m_Tilt, s.shiftX = p.m_ShiftX, s.shiftY = p.m_ShiftY;
    s.b = p.m_b, s.c = p.m_c, s.alpha = p.m_alpha, s.beta = p.m_beta, s.gamma = p.m_gamma;
    s.recip = p.m_Recip;
    return s;
}

void RefinedState::Restore(CParameterSet& p) const {
    p.m_H = H, p.m_K = K, p.m_L = L;
    p.m_h = h, p.m_k = k, p.m_l = l;
    p.m_Rot1 = rot1, p.m_Rot2 = rot2, p.m_Rot3 = rot3;
    p.m_D = D, p.m_Tilt = tilt, p.m_ShiftX = shiftX, p.m_ShiftY = shiftY;
    p.m_b = b, p.m_c = c, p.m_alpha = alpha, p.m_beta = beta, p.m_gamma = gamma;
    p.m_Recip = recip;
}

CDlgRefine::CDlgRefine(CParameterSet* params, IndexWindowSettings* settings, SettingsStore* store,
                       QWidget* parent)
    : QDialog(parent), m_pParams(params), m_pSettings(settings), m_pStore(store) {
    setWindowTitle(QStringLiteral("Refine"));
    setModal(false);
    BuildControls();
    // With no result yet, ShowResult clears the labels and the table and hides the strain text and
    // Copy. UpdateButtons then leaves Apply and Take Back disabled.
    ShowResult();
    UpdateButtons();
}

CDlgRefine::~CDlgRefine() = default;

void CDlgRefine::BuildControls() {
    auto* what = new QGroupBox(QStringLiteral("What to refine"), this);
    auto* orientation = new QCheckBox(QStringLiteral("Orientation"), what);
    orientation->setObjectName(QStringLiteral("refineOrientation"));
    orientation->setChecked(true);
    // Its state is never read in this file. The box only shows that the orientation is part of
    // every run.
    orientation->setEnabled(false);
    orientation->setToolTip(QStringLiteral("The orientation is always refined"));
    m_pDistance = new QCheckBox(QStringLiteral("&Distance"), what);
    m_pDistance->setObjectName(QStringLiteral("refineDistance"));
    m_pTilt = new QCheckBox(QStringLiteral("&Tilt"), what);
    m_pTilt->setObjectName(QStringLiteral("refineTilt"));
    m_pShift = new QCheckBox(QStringLiteral("S&hift"), what);
    m_pShift->setObjectName(QStringLiteral("refineShift"));
    // These are set before the toggled signals are connected at the end of BuildControls, so
    // loading the saved choices writes nothing back to the store.
    m_pDistance->setChecked(m_pSettings->refineDistance);
    m_pTilt->setChecked(m_pSettings->refineTilt);
    m_pShift->setChecked(m_pSettings->refineShift);
    m_pStrain = new QCheckBox(QStringLiteral("&Strain"), what);
    m_pStrain->setObjectName(QStringLiteral("refineStrain"));
    m_pStrain->setToolTip(
        QStringLiteral("Free the cell's shape (its length a held) and show the deviatoric strain"));
    m_pStrain->setChecked(m_pSettings->refineStrain);
    auto* whatLayout = new QHBoxLayout(what);
    for (QCheckBox* b : {orientation, m_pStrain, m_pDistance, m_pTilt, m_pShift})
        whatLayout->addWidget(b);
    whatLayout->addStretch(1);

    auto* run = new QPushButton(QStringLiteral("&Refine"), this);
    run->setObjectName(QStringLiteral("refineRun"));
    // No button is auto-default, and accept is overridden to do nothing, so Enter neither presses
    // Refine or Apply by accident nor closes the window.
    run->setAutoDefault(false);
    run->setToolTip(QStringLiteral("Refine the pattern on show against the found peaks"));
    m_pApply = new QPushButton(QStringLiteral("&Apply"), this);
    m_pApply->setObjectName(QStringLiteral("refineApply"));
    m_pApply->setAutoDefault(false);
    m_pApply->setToolTip(QStringLiteral("Put the refined values into the control panel"));
    m_pTakeBack = new QPushButton(QStringLiteral("Take &Back"), this);
    m_pTakeBack->setObjectName(QStringLiteral("refineTakeBack"));
    m_pTakeBack->setAutoDefault(false);
    m_pTakeBack->setToolTip(QStringLiteral("Go back to the values before the last Apply"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(run);
    buttons->addWidget(m_pApply);
    buttons->addWidget(m_pTakeBack);
    buttons->addStretch(1);

    m_pBefore = new QLabel(this);
    m_pBefore->setObjectName(QStringLiteral("refineRmsBefore"));
    m_pAfter = new QLabel(this);
    m_pAfter->setObjectName(QStringLiteral("refineRmsAfter"));
    // There is one column per entry of kRefinedColumns; ShowResult adds one row per refined
    // parameter.
    m_pValues = new QTableWidget(0, static_cast<int>(kRefinedColumns.size()), this);
    m_pValues->setObjectName(QStringLiteral("refinedValues"));
    QStringList headers;
    for (const char* h : kRefinedColumns)
        headers << QString::fromLatin1(h);
    m_pValues->setHorizontalHeaderLabels(headers);
    m_pValues->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pValues->verticalHeader()->setVisible(false);
    m_pValues->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pValues->horizontalHeader()->setStretchLastSection(true);

    m_pStrainText = new QPlainTextEdit(this);
    m_pStrainText->setObjectName(QStringLiteral("refineStrainText"));
    m_pStrainText->setReadOnly(true);
    m_pStrainText->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pStrainText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The two lattice lines and the two tensors with their headings.
    m_pStrainText->setMinimumHeight(m_pStrainText->fontMetrics().lineSpacing() * 11);
    m_pStrainText->setToolTip(
        QStringLiteral("The refined lattice parameters and the deviatoric strain tensor"));
    m_pCopyStrain = new QPushButton(QStringLiteral("&Copy"), this);
    m_pCopyStrain->setObjectName(QStringLiteral("refineCopyStrain"));
    m_pCopyStrain->setAutoDefault(false);
    m_pCopyStrain->setToolTip(QStringLiteral("Copy the lattice parameters and the strain as text"));
    auto* copyRow = new QHBoxLayout;
    copyRow->addStretch(1);
    copyRow->addWidget(m_pCopyStrain);

    auto* top = new QVBoxLayout(this);
    top->addWidget(what);
    top->addLayout(buttons);
    top->addWidget(m_pBefore);
    top->addWidget(m_pAfter);
    top->addWidget(m_pValues, 1);
    top->addWidget(m_pStrainText, 1);
    top->addLayout(copyRow);
    resize(600, 560);

    connect(run, &QPushButton::clicked, this, [this] { Refine(); });
    connect(m_pApply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(m_pTakeBack, &QPushButton::clicked, this, [this] { TakeBack(); });
    connect(m_pCopyStrain, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_pStrainText->toPlainText()); });
    // Any toggle stores all four options at once, not only the box that changed.
    for (QCheckBox* b : {m_pStrain, m_pDistance, m_pTilt, m_pShift})
        connect(b, &QCheckBox::toggled, this, [this] { ReadOptions(); });
}

// Writes into the settings object the caller owns and shares. The store, when present, is written
// on every toggle and again on every Refine.
void CDlgRefine::ReadOptions() {
    m_pSettings->refineDistance = m_pDistance->isChecked();
    m_pSettings->refineTilt = m_pTilt->isChecked();
    m_pSettings->refineShift = m_pShift->isChecked();
    m_pSettings->refineStrain = m_pStrain->isChecked();
    if (m_pStore)
        WriteIndexWindowSettings(*m_pStore, *m_pSettings);
}

bool CDlgRefine::Refine() {
    // The guards run in order: the input check, the peak source, and then a spot search that must
    // succeed. The spot search runs only when the list is empty and a findSpots hook exists; if
    // the list is empty and there is no such hook, the run goes on with no peaks.
    if (m_hooks.checkInputs && !m_hooks.checkInputs())
        return false;
    if (!m_hooks.peaks)
        return false;
    if (m_hooks.peaks()->empty() && m_hooks.findSpots && !m_hooks.findSpots())
        return false;
    // Reads the boxes again, so the options match what is on screen even if the shared settings
    // were changed elsewhere.
    ReadOptions();
    RefineOptions options;
    options.distance = m_pSettings->refineDistance;
    options.tilt = m_pSettings->refineTilt;
    options.shift = m_pSettings->refineShift;
    options.strain = m_pSettings->refineStrain;
    options.matchRadiusMm = m_pSettings->matchRadiusMm;
    // The solver gets copies, so it works on a fixed snapshot of the parameters and peaks rather
    // than on the live set.
    const CParameterSet params = *m_pParams;
    const PeakList peaks = *m_hooks.peaks();
    // The result is held by a shared_ptr so it can become m_pResult without a copy, and Apply can
    // keep it alive through its simulate call.
    auto result = std::make_shared<RefineResult>();
    bool cancelled = false;
    RunWithProgress(
        window(),
        [&](const RunProgress& progress) {
            *result = RefinePattern(params, peaks, options);
            // The solver cannot be stopped half way; a Cancel drops its result.
            cancelled = !progress(1, 1);
        },
        QStringLiteral("Refining the pattern..."));
    // A cancelled or refused run leaves the previous result, m_bApplied, m_Before and the buttons
    // as they were.
    if (cancelled)
        return false;
    // A message in the result means the solver refused. The message is shown and the result is
    // dropped.
    if (result->message) {
        ShowMessage(this, *result->message);
        return false;
    }
    m_pResult = result;
    // A new result is not yet the pattern's, so Apply is enabled again even after an earlier
    // Apply. m_Before is kept, so Take Back still returns the values from before that earlier
    // Apply.
    m_bApplied = false;
    ShowResult();
    UpdateButtons();
    return true;
}

void CDlgRefine::ShowResult() {
    if (!m_pResult) {
        m_pBefore->clear();
        m_pAfter->clear();
        m_pValues->setRowCount(0);
        m_pStrainText->clear();
        m_pStrainText->hide();
        m_pCopyStrain->hide();
        return;
    }
    const RefineResult& r = *m_pResult;
    m_pBefore->setText(Q(RmsBeforeText(r)));
    m_pAfter->setText(Q(RmsAfterText(r)));
    m_pValues->clearContents();
    m_pValues->setRowCount(static_cast<int>(r.parameters.size()));
    for (std::size_t i = 0; i < r.parameters.size(); ++i) {
        const auto texts = RefinedValueTexts(r.parameters[i]);
        for (std::size_t c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(Q(texts[c]));
            // The first column stays left aligned; every later column is right aligned.
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_pValues->setItem(static_cast<int>(i), static_cast<int>(c), item);
        }
    }
    const QString strain = Q(StrainReportText(r));
    m_pStrainText->setPlainText(strain);
    // An empty strain report hides both the text and its Copy button.
    m_pStrainText->setVisible(!strain.isEmpty());
    m_pCopyStrain->setVisible(!strain.isEmpty());
}

bool CDlgRefine::CanApply() const {
    return m_pResult && !m_bApplied;
}

bool CDlgRefine::Apply() {
    if (!CanApply() || !m_hooks.simulate)
        return false;
    // Captured before simulate changes the parameter set. It becomes m_Before only when the run
    // was not cancelled, because a cancelled run leaves the set as it was.
    const RefinedState before = RefinedState::Of(*m_pParams);
    const std::shared_ptr<const RefineResult> result = m_pResult;
    if (!m_hooks.simulate([&result](CParameterSet& p) { ApplyRefinement(p, *result); }))
        return false;
    // Overwrites any earlier m_Before, so Take Back goes back by one Apply only.
    m_Before = before;
    m_bApplied = true;
    UpdateButtons();
    return true;
}

bool CDlgRefine::TakeBack() {
    if (!m_Before || !m_hooks.simulate)
        return false;
    const RefinedState before = *m_Before;
    // On a cancel m_Before stays, and Take Back can be tried again.
    if (!m_hooks.simulate([&before](CParameterSet& p) { before.Restore(p); }))
        return false;
    m_Before.reset();
    m_bApplied = false;
    UpdateButtons();
    return true;
}

// Clears all three pieces of state, so the window looks as it did when first built and both
// buttons are disabled.
void CDlgRefine::Forget() {
    m_pResult.reset();
    m_Before.reset();
    m_bApplied = false;
    ShowResult();
    UpdateButtons();
}

void CDlgRefine::UpdateButtons() {
    m_pApply->setEnabled(CanApply());
    m_pTakeBack->setEnabled(CanTakeBack());
    emit StateChanged();
}

} // namespace xelmor
