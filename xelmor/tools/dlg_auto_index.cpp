#include "xelmor/tools/dlg_auto_index.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "xelmor/index/apply.h"
#include "xelmor/index/index_texts.h"
#include "xelmor/index/indexing.h"
#include "xelmor/ui/run_progress.h"
#include "xelmor/ui/seams.h"

namespace xelmor {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QSpinBox* IntBox(QWidget* parent, const char* name, const IndexSettingRange& range, int value) {
    auto* b = new QSpinBox(parent);
    b->setObjectName(QLatin1String(name));
    b->setRange(static_cast<int>(range.min), static_cast<int>(range.max));
    b->setValue(value);
    return b;
}

QDoubleSpinBox* RealBox(QWidget* parent, const char* name, const IndexSettingRange& range,
                        double value, double step) {
    auto* b = new QDoubleSpinBox(parent);
    b->setObjectName(QLatin1String(name));
    b->setDecimals(2);
    b->setRange(range.min, range.max);
    b->setSingleStep(step);
    b->setValue(value);
    return b;
}

} // namespace

CDlgAutoIndex::CDlgAutoIndex(CParameterSet* params, IndexWindowSettings* settings,
                             SettingsStore* store, QWidget* parent)
    : QDialog(parent), m_pParams(params), m_pSettings(settings), m_pStore(store) {
    setWindowTitle(QStringLiteral("Auto Index"));
    setModal(false);
    BuildControls();
}

CDlgAutoIndex::~CDlgAutoIndex() = default;

void CDlgAutoIndex::BuildControls() {
    const IndexWindowSettings& s = *m_pSettings;
    m_pPeaks = IntBox(this, "indexPeaks", kIndexPeaksRange, s.indexPeaks);
    m_pPeaks->setToolTip(QStringLiteral("The strongest peaks whose pairs are tried"));
    m_pRadius = RealBox(this, "indexMatchRadius", kMatchRadiusRange, s.matchRadiusMm, 0.05);
    m_pRadius->setToolTip(
        QStringLiteral("A peak and a simulated spot farther apart than this are never paired"));
    m_pTolerance = RealBox(this, "indexTolerance", kToleranceRange, s.toleranceDeg, 0.05);
    m_pLimit = IntBox(this, "indexLimit", kIndexLimitRange, s.indexLimit);
    m_pLimit->setToolTip(QStringLiteral("Maximum value of |h|, |k|, |l| of the planes tried"));
    m_pSolutions = IntBox(this, "indexSolutionCount", kSolutionsRange, s.solutions);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Peaks used:"), m_pPeaks);
    form->addRow(QStringLiteral("&Match radius (mm):"), m_pRadius);
    form->addRow(QStringLiteral("Angular &tolerance (deg):"), m_pTolerance);
    form->addRow(QStringLiteral("Index &limit:"), m_pLimit);
    form->addRow(QStringLiteral("S&olutions listed:"), m_pSolutions);

    auto* search = new QPushButton(QStringLiteral("S&earch"), this);
    search->setObjectName(QStringLiteral("indexSearch"));
    search->setAutoDefault(false);
    search->setToolTip(QStringLiteral("Find the orientations that explain the found peaks"));
    auto* refine = new QPushButton(QStringLiteral("&Refine..."), this);
    refine->setObjectName(QStringLiteral("indexRefine"));
    refine->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(search);
    buttons->addWidget(refine);
    buttons->addStretch(1);

    m_pSummary = new QLabel(this);
    m_pSummary->setObjectName(QStringLiteral("indexSummary"));
    m_pSummary->setWordWrap(true);
    m_pTable = new QTableWidget(0, static_cast<int>(kSolutionColumns.size()), this);
    m_pTable->setObjectName(QStringLiteral("solutionTable"));
    QStringList headers;
    for (const char* h : kSolutionColumns)
        headers << QString::fromLatin1(h);
    m_pTable->setHorizontalHeaderLabels(headers);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->verticalHeader()->setVisible(false);
    m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pTable->horizontalHeader()->setStretchLastSection(true);
    m_pTable->setToolTip(
        QStringLiteral("Select a solution to simulate it. You can also use UP, DOWN keys."));

    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    top->addWidget(m_pSummary);
    top->addWidget(m_pTable, 1);
    resize(560, 360);

    connect(search, &QPushButton::clicked, this, [this] { Search(); });
    connect(refine, &QPushButton::clicked, this, &CDlgAutoIndex::RefineRequested);
    connect(m_pTable, &QTableWidget::itemSelectionChanged, this, [this] {
        const QList<QTableWidgetItem*> items = m_pTable->selectedItems();
        if (!items.isEmpty())
            OnRowSelected(items.front()->row());
    });
    for (QSpinBox* b : {m_pPeaks, m_pLimit, m_pSolutions})
        connect(b, &QSpinBox::valueChanged, this, [this] { ReadOptions(); });
    for (QDoubleSpinBox* b : {m_pRadius, m_pTolerance})
        connect(b, &QDoubleSpinBox::valueChanged, this, [this] { ReadOptions(); });
}

void CDlgAutoIndex::ReadOptions() {
    IndexWindowSettings& s = *m_pSettings;
    s.indexPeaks = m_pPeaks->value();
    s.matchRadiusMm = m_pRadius->value();
    s.toleranceDeg = m_pTolerance->value();
    s.indexLimit = m_pLimit->value();
    s.solutions = m_pSolutions->value();
    if (m_pStore)
        WriteIndexWindowSettings(*m_pStore, s);
    emit OptionsChanged();
}

void CDlgAutoIndex::SearchIfStale() {
    const auto same = [](const PeakList& a, const PeakList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const ObservedPeak& p, const ObservedPeak& q) {
                              return p.x == q.x && p.y == q.y && p.intensity == q.intensity;
                          });
    };
    if (SolutionCount() > 0 && m_hooks.peaks && same(*m_hooks.peaks(), m_SearchedPeaks))
        return;
    Search();
}

int CDlgAutoIndex::SolutionCount() const {
    return m_pResult ? static_cast<int>(m_pResult->solutions.size()) : 0;
}

const IndexSolution& CDlgAutoIndex::Solution(int row) const {
    return m_pResult->solutions[static_cast<std::size_t>(row)];
}

bool CDlgAutoIndex::Search() {
    if (m_hooks.checkInputs && !m_hooks.checkInputs())
        return false;
    if (!m_hooks.peaks)
        return false;
    if (m_hooks.peaks()->empty() && m_hooks.findSpots && !m_hooks.findSpots())
        return false;
    ReadOptions();
    const IndexWindowSettings& s = *m_pSettings;
    IndexOptions options;
    options.indexPeaks = s.indexPeaks;
    options.matchRadiusMm = s.matchRadiusMm;
    options.toleranceDeg = s.toleranceDeg;
    options.limits = {s.indexLimit, s.indexLimit, s.indexLimit};
    options.solutions = s.solutions;
    // The search reads copies, so the window may repaint while it runs.
    const CParameterSet params = *m_pParams;
    const PeakList peaks = *m_hooks.peaks();
    auto result = std::make_shared<IndexResult>();
    RunWithProgress(
        window(),
        [&](const RunProgress& progress) {
            *result = IndexPeaks(params, peaks, options, progress);
        },
        QStringLiteral("Indexing the peaks..."));
    // Cancel: the list, the parameters and the pattern stay as they were.
    if (result->stopped)
        return false;
    if (result->message) {
        ShowMessage(this, *result->message);
        return false;
    }
    m_pResult = result;
    m_SearchedPeaks = peaks;
    m_pSummary->setText(Q(IndexSummaryText(*result, peaks.size())));
    FillTable();
    if (m_pTable->rowCount() > 0)
        m_pTable->selectRow(0);
    emit SolutionsListed();
    return true;
}

void CDlgAutoIndex::FillTable() {
    m_bFilling = true;
    m_pTable->clearContents();
    m_pTable->setRowCount(SolutionCount());
    for (int r = 0; r < SolutionCount(); ++r) {
        const auto texts = SolutionTexts(Solution(r));
        for (std::size_t c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(Q(texts[c]));
            if (c < 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_pTable->setItem(r, static_cast<int>(c), item);
        }
    }
    m_pTable->clearSelection();
    m_bFilling = false;
}

void CDlgAutoIndex::OnRowSelected(int row) {
    if (m_bFilling || row < 0 || row >= SolutionCount() || !m_hooks.simulate)
        return;
    const IndexSolution solution = Solution(row);
    m_hooks.simulate([&solution](CParameterSet& p) { ApplySolution(p, solution); });
    // The table keeps the keys, so UP and DOWN step on through the solutions.
    if (isVisible()) {
        raise();
        activateWindow();
        m_pTable->setFocus();
    }
}

} // namespace xelmor
