/*
 * The Auto Index dialog, which finds crystal orientations that explain the observed peaks and lets
 * the user simulate one. Every box change is written into the window settings and, when a store is
 * given, saved at once. Search takes one of two paths. It indexes the peaks against the pattern's
 * crystal alone, or, when SearchesGrains says the settings ask for it, it runs a grain search over
 * that crystal plus each further phase file and simulates every grain found. The grain table feeds
 * the solution table through m_pResult. Selecting a solution row calls the simulate hook, and
 * m_ShownPhase records a further phase's crystal on show so that the next grain search can restore
 * the pattern's own crystal first.
 */
#include "xelmor/tools/dlg_auto_index.h"

#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

#include "xelmor/core/simulation.h"
#include "xelmor/index/apply.h"
#include "xelmor/index/grains.h"
#include "xelmor/index/index_messages.h"
#include "xelmor/index/index_texts.h"
#include "xelmor/index/indexing.h"
#include "xelmor/index/phase_file.h"
#include "xelmor/ui/run_progress.h"
#include "xelmor/ui/seams.h"

namespace xelmor {

// A search of several grains or phases: the phases (the pattern's crystal first), their
// crystals, the grains found and each grain's simulated spots.
struct GrainSearch {
    std::vector<Phase> phases;
    // Kept in step with phases: crystals[i] is the crystal of phases[i], and OnRowSelected looks
    // one up by a grain's phase number, so index 0 is always the pattern's own crystal.
    std::vector<CrystalData> crystals;
    GrainsResult result;
    // One entry per grain of result, in the same order, pushed right after the grains are found
    // inside the progress run.
    std::vector<std::vector<CDot>> spots;
};

namespace {

// The crystal files a further phase may be read from.
constexpr char kPhaseFilter[] =
    "Crystal Files (*.struct;*.cif)|*.struct;*.cif|All Files (*.*)|*.*||";

// Compares the name, the cell lengths and the cell angles by exact equality, but only the number
// of atoms, not the atoms themselves. OnRowSelected uses it so that a crystal is taken over only
// when the parameter set shows a different one.
bool SameCrystal(const CParameterSet& p, const CrystalData& c) {
    return p.m_strCrystalName == c.name && p.m_a == c.a && p.m_b == c.b && p.m_c == c.c &&
           p.m_alpha == c.alpha && p.m_beta == c.beta && p.m_gamma == c.gamma &&
           p.m_Atoms.size() == c.atoms.size();
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The range's limits are cast to int, so fractional limits are truncated. The value is set after
// the range, so a stored value outside the range is clamped by the spin box.
QSpinBox* IntBox(QWidget* parent, const char* name, const IndexSettingRange& range, int value) {
    auto* b = new QSpinBox(parent);
    b->setObjectName(QLatin1String(name));
    b->setRange(static_cast<int>(range.min), static_cast<int>(range.max));
    b->setValue(value);
    return b;
}

// Shows two decimals; `step` is the amount each arrow click adds or removes.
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

// The dialog is not modal, so the pattern window stays usable while it is open; all the controls
// are built here.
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
    m_pGrains = IntBox(this, "indexGrains", kGrainsRange, s.grains);
    m_pGrains->setToolTip(QStringLiteral(
        "After each grain is found, its peaks are set aside and the rest indexed again"));
    // Shows the minimum for the current settings: the user's own value once one is set, otherwise
    // the default for a grain or a single search. The tooltip states the defaults of both kinds.
    m_pMinMatched =
        IntBox(this, "indexMinMatched", kMinMatchedRange, MinMatchedFor(s, SearchesGrains(s)));
    m_pMinMatched->setToolTip(
        QStringLiteral("A grain or a solution must explain at least this many peaks (until "
                       "changed: %1 with grains or phases, %2 without)")
            .arg(MinMatchedFor(kIndexWindowDefaults, true))
            .arg(MinMatchedFor(kIndexWindowDefaults, false)));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Peaks used:"), m_pPeaks);
    form->addRow(QStringLiteral("&Match radius (mm):"), m_pRadius);
    form->addRow(QStringLiteral("Angular &tolerance (deg):"), m_pTolerance);
    form->addRow(QStringLiteral("Index &limit:"), m_pLimit);
    form->addRow(QStringLiteral("S&olutions listed:"), m_pSolutions);
    form->addRow(QStringLiteral("&Grains sought:"), m_pGrains);
    form->addRow(QStringLiteral("Mi&nimum matched:"), m_pMinMatched);

    // Further crystals that may be in the beam beside the pattern's own.
    auto* phases = new QGroupBox(QStringLiteral("Further phases"), this);
    m_pPhases = new QListWidget(phases);
    m_pPhases->setObjectName(QStringLiteral("indexPhases"));
    m_pPhases->setToolTip(QStringLiteral(
        "Crystals that may be in the beam beside the pattern's own; each grain takes the "
        "phase that explains it best"));
    m_pPhases->setMaximumHeight(70);
    // m_PhaseFiles and the list's items are built in the same order and must stay index-aligned,
    // because Remove takes the same row out of both.
    for (const std::string& file : s.phaseFiles) {
        const QString path = Q(file);
        m_PhaseFiles << path;
        auto* item = new QListWidgetItem(QFileInfo(path).fileName(), m_pPhases);
        item->setToolTip(path);
    }
    auto* addPhase = new QPushButton(QStringLiteral("A&dd Phase..."), phases);
    addPhase->setObjectName(QStringLiteral("indexAddPhase"));
    addPhase->setAutoDefault(false);
    m_pRemovePhase = new QPushButton(QStringLiteral("Remo&ve"), phases);
    m_pRemovePhase->setObjectName(QStringLiteral("indexRemovePhase"));
    m_pRemovePhase->setAutoDefault(false);
    auto* phaseButtons = new QVBoxLayout;
    phaseButtons->addWidget(addPhase);
    phaseButtons->addWidget(m_pRemovePhase);
    phaseButtons->addStretch(1);
    auto* phaseLayout = new QHBoxLayout(phases);
    phaseLayout->addWidget(m_pPhases, 1);
    phaseLayout->addLayout(phaseButtons);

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
    // The column count comes from kSolutionColumns, and FillTable puts one text of SolutionTexts
    // in each column.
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

    m_pGrainTable = new QTableWidget(0, static_cast<int>(kGrainColumns.size()), this);
    m_pGrainTable->setObjectName(QStringLiteral("grainTable"));
    QStringList grainHeaders;
    for (const char* h : kGrainColumns)
        grainHeaders << QString::fromLatin1(h);
    m_pGrainTable->setHorizontalHeaderLabels(grainHeaders);
    m_pGrainTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pGrainTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pGrainTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pGrainTable->verticalHeader()->setVisible(false);
    m_pGrainTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pGrainTable->horizontalHeader()->setStretchLastSection(true);
    m_pGrainTable->setToolTip(
        QStringLiteral("Select a grain to list its solutions and simulate the first"));
    m_pGrainTable->setMaximumHeight(130);
    // Stays hidden until FillGrainTable has at least one grain to list.
    m_pGrainTable->hide();

    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(phases);
    top->addLayout(buttons);
    top->addWidget(m_pSummary);
    top->addWidget(m_pGrainTable);
    top->addWidget(m_pTable, 1);
    resize(600, 640);

    connect(search, &QPushButton::clicked, this, [this] { Search(); });
    connect(refine, &QPushButton::clicked, this, &CDlgAutoIndex::RefineRequested);
    // With single row selection every selected item lies on the same row, so the first one gives
    // the row. An emptied selection, such as FillTable's clearSelection, has no items and selects
    // nothing.
    connect(m_pTable, &QTableWidget::itemSelectionChanged, this, [this] {
        const QList<QTableWidgetItem*> items = m_pTable->selectedItems();
        if (!items.isEmpty())
            OnRowSelected(items.front()->row());
    });
    connect(m_pGrainTable, &QTableWidget::itemSelectionChanged, this, [this] {
        const QList<QTableWidgetItem*> items = m_pGrainTable->selectedItems();
        if (!items.isEmpty())
            OnGrainSelected(items.front()->row());
    });
    connect(addPhase, &QPushButton::clicked, this, [this] { AddPhase(); });
    connect(m_pRemovePhase, &QPushButton::clicked, this, [this] {
        const int row = m_pPhases->currentRow();
        // Nothing is removed when no row is current (-1) or the row is beyond the file list.
        if (row < 0 || row >= m_PhaseFiles.size())
            return;
        m_PhaseFiles.removeAt(row);
        delete m_pPhases->takeItem(row);
        PhasesChanged();
    });
    connect(m_pPhases, &QListWidget::currentRowChanged, this, [this] { UpdatePhaseButtons(); });
    UpdatePhaseButtons();
    // Every change of these boxes goes through ReadOptions, which saves all the settings and emits
    // OptionsChanged each time.
    for (QSpinBox* b : {m_pPeaks, m_pLimit, m_pSolutions, m_pGrains})
        connect(b, &QSpinBox::valueChanged, this, [this] { ReadOptions(); });
    // Only a value the user sets is kept; the defaults shown are not.
    connect(m_pMinMatched, &QSpinBox::valueChanged, this, [this](int value) {
        // A nonzero minMatched makes ShowMinMatched stop overwriting this box with the default.
        m_pSettings->minMatched = value;
        ReadOptions();
    });
    for (QDoubleSpinBox* b : {m_pRadius, m_pTolerance})
        connect(b, &QDoubleSpinBox::valueChanged, this, [this] { ReadOptions(); });
}

// Copies the boxes into the settings, except the minimum matched, which only its own handler
// writes. It then refreshes the shown default, since a changed grain count can switch between the
// grain and the single default.
void CDlgAutoIndex::ReadOptions() {
    IndexWindowSettings& s = *m_pSettings;
    s.indexPeaks = m_pPeaks->value();
    s.matchRadiusMm = m_pRadius->value();
    s.toleranceDeg = m_pTolerance->value();
    s.indexLimit = m_pLimit->value();
    s.solutions = m_pSolutions->value();
    s.grains = m_pGrains->value();
    if (m_pStore)
        WriteIndexWindowSettings(*m_pStore, s);
    ShowMinMatched();
    emit OptionsChanged();
}

void CDlgAutoIndex::ShowMinMatched() {
    const IndexWindowSettings& s = *m_pSettings;
    if (s.minMatched)
        return;
    // The blocker keeps this setValue from reaching the valueChanged handler, so a default shown
    // here is never stored as the user's minMatched.
    const QSignalBlocker quiet(m_pMinMatched);
    m_pMinMatched->setValue(MinMatchedFor(s, SearchesGrains(s)));
}

// Rebuilds the stored phase list from m_PhaseFiles in order and saves it. Adding or removing a
// phase can change whether grains are sought, so the shown minimum is refreshed.
void CDlgAutoIndex::PhasesChanged() {
    IndexWindowSettings& s = *m_pSettings;
    s.phaseFiles.clear();
    for (const QString& file : m_PhaseFiles)
        s.phaseFiles.push_back(file.toStdString());
    if (m_pStore)
        WriteIndexWindowSettings(*m_pStore, s);
    UpdatePhaseButtons();
    ShowMinMatched();
}

// Skips the search only when solutions are listed and the peaks hook returns the same peaks as the
// last search, in the same order, with exact x, y and intensity. Lists of different length compare
// unequal, so a changed peak count always searches again.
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

// Zero until a search or a grain selection has set a result.
int CDlgAutoIndex::SolutionCount() const {
    return m_pResult ? static_cast<int>(m_pResult->solutions.size()) : 0;
}

// There is no bounds check: callers must pass 0 <= row < SolutionCount().
const IndexSolution& CDlgAutoIndex::Solution(int row) const {
    return m_pResult->solutions[static_cast<std::size_t>(row)];
}

// Returns true only when a new list is shown. It stops early when the input check fails or there
// is no peaks hook. When no peaks have been found yet and a findSpots hook exists, that hook runs
// first, and its failure also stops the search.
bool CDlgAutoIndex::Search() {
    if (m_hooks.checkInputs && !m_hooks.checkInputs())
        return false;
    if (!m_hooks.peaks)
        return false;
    if (m_hooks.peaks()->empty() && m_hooks.findSpots && !m_hooks.findSpots())
        return false;
    // Reads the boxes first, so the search uses what they show even if a change has not been
    // stored yet.
    ReadOptions();
    const IndexWindowSettings& s = *m_pSettings;
    IndexOptions options;
    options.indexPeaks = s.indexPeaks;
    options.matchRadiusMm = s.matchRadiusMm;
    options.toleranceDeg = s.toleranceDeg;
    // The same limit applies to |h|, |k| and |l|; with a limit of 3, for example, planes up to (3
    // 3 3) are tried.
    options.limits = {s.indexLimit, s.indexLimit, s.indexLimit};
    options.solutions = s.solutions;
    const bool grains = SearchesGrains(s);
    options.minMatched = MinMatchedFor(s, grains);
    // The search reads copies, so the window may repaint while it runs.
    const CParameterSet params = *m_pParams;
    const PeakList peaks = *m_hooks.peaks();
    if (grains)
        return SearchGrains(params, peaks, options);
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
    // From here on the new result replaces the old one; the earlier returns leave the previous
    // list, summary and searched peaks untouched.
    m_pResult = result;
    m_SearchedPeaks = peaks;
    m_pSummary->setText(Q(IndexSummaryText(*result, peaks.size())));
    // An earlier grain search is dropped and the grain table emptied and hidden. With no grain
    // search, OnRowSelected simulates with the pattern's current crystal.
    if (m_pGrainSearch) {
        m_pGrainSearch.reset();
        m_CurrentGrain = -1;
        FillGrainTable();
        emit GrainsListed();
    }
    FillTable();
    // Selecting row 0 runs OnRowSelected, so the best solution is simulated straight away.
    if (m_pTable->rowCount() > 0)
        m_pTable->selectRow(0);
    emit SolutionsListed();
    return true;
}

// Builds the phase list, indexes the grains and simulates each one under one progress run. Returns
// false without changing the shown lists on a read failure, a cancel or when no grain is found.
bool CDlgAutoIndex::SearchGrains(const CParameterSet& params, const PeakList& peaks,
                                 const IndexOptions& options) {
    auto search = std::make_shared<GrainSearch>();
    // The pattern's own crystal is the first phase, also while a further phase's grain is on
    // show with that phase's crystal; each file is read now, as it is.
    CParameterSet own = params;
    // While a further phase's grain is on show, params carries that phase's crystal. The first
    // crystal of the earlier grain search, the pattern's own, is put back into the copy, and
    // m_Isat is set to -1 as OnRowSelected does when it swaps crystals.
    if (m_pGrainSearch && m_ShownPhase && params.m_strCrystalName == m_ShownPhase->name) {
        TakeOverCrystal(own, m_pGrainSearch->crystals.front());
        own.m_Isat = -1;
    }
    search->phases.push_back({own.m_strCrystalName, own});
    search->crystals.push_back(CrystalOf(own));
    for (const QString& file : m_PhaseFiles) {
        // Each file is read against the pattern's parameters; the first file that cannot be read
        // ends the search with its message.
        PhaseFileResult read = ReadPhaseFile(own, file.toStdString());
        if (!read.phase) {
            ShowMessage(this, read.message);
            return false;
        }
        search->crystals.push_back(CrystalOf(read.phase->pattern));
        search->phases.push_back(std::move(*read.phase));
    }
    GrainOptions go;
    // The grain count comes from the stored settings, which ReadOptions in Search has just updated
    // from the box.
    go.grains = m_pSettings->grains;
    go.minMatched = options.minMatched;
    go.indexing = options;
    RunWithProgress(
        window(),
        [&](const RunProgress& progress) {
            search->result = GrainIndexer(search->phases, go).Index(peaks, progress);
            if (search->result.stopped)
                return;
            // Each grain's spots, to be drawn over the recorded image.
            for (const Grain& g : search->result.grains) {
                // The grain's pattern is copied so that RunSimulation cannot change the grain kept
                // in the result.
                CParameterSet p = g.pattern;
                SimulationResult run;
                RunSimulation(p, run);
                search->spots.push_back(std::move(run.spots));
            }
        },
        QStringLiteral("Indexing the grains..."));
    // Cancel: the lists, the parameters and the pattern stay as they were.
    if (search->result.stopped)
        return false;
    // The indexer's own message is preferred; otherwise the message is built from the minimum
    // matched, the peak count and the match radius.
    if (search->result.grains.empty()) {
        ShowMessage(this, search->result.message
                              ? *search->result.message
                              : NoSolutionMessage(go.minMatched, static_cast<int>(peaks.size()),
                                                  options.matchRadiusMm));
        return false;
    }
    m_pGrainSearch = search;
    m_SearchedPeaks = peaks;
    m_pSummary->setText(Q(GrainsSummaryText(search->result, peaks.size())));
    FillGrainTable();
    emit GrainsListed();
    // Selecting the first grain runs OnGrainSelected, which lists that grain's solutions and
    // simulates its first one. m_bFilling has already been cleared by FillGrainTable, so the
    // selection is not ignored.
    m_pGrainTable->selectRow(0);
    emit SolutionsListed();
    return true;
}

int CDlgAutoIndex::GrainCount() const {
    return m_pGrainSearch ? static_cast<int>(m_pGrainSearch->result.grains.size()) : 0;
}

// Returns a copy of each grain's spots, or an empty list when no grain search is kept.
std::vector<std::vector<CDot>> CDlgAutoIndex::GrainSpots() const {
    return m_pGrainSearch ? m_pGrainSearch->spots : std::vector<std::vector<CDot>>{};
}

// m_bFilling makes OnGrainSelected ignore the selection signals that clearing and resizing the
// table may send. Rows are numbered from 1, and columns 0, 2 and 3 are right-aligned.
void CDlgAutoIndex::FillGrainTable() {
    m_bFilling = true;
    m_pGrainTable->clearContents();
    m_pGrainTable->setRowCount(GrainCount());
    for (int r = 0; r < GrainCount(); ++r) {
        const GrainSearch& g = *m_pGrainSearch;
        const auto texts = GrainTexts(g.result.grains[static_cast<std::size_t>(r)], r + 1, g.phases,
                                      m_SearchedPeaks.size());
        for (std::size_t c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(Q(texts[c]));
            if (c == 0 || c == 2 || c == 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_pGrainTable->setItem(r, static_cast<int>(c), item);
        }
    }
    m_pGrainTable->clearSelection();
    m_pGrainTable->setVisible(GrainCount() > 0);
    m_bFilling = false;
}

// m_pResult becomes a copy of the grain's own indexing result, so SolutionCount, Solution and
// FillTable then work on that grain's solutions only.
void CDlgAutoIndex::OnGrainSelected(int row) {
    if (m_bFilling || row < 0 || row >= GrainCount())
        return;
    m_CurrentGrain = row;
    m_pResult = std::make_shared<IndexResult>(
        m_pGrainSearch->result.grains[static_cast<std::size_t>(row)].indexed);
    FillTable();
    if (m_pTable->rowCount() > 0)
        m_pTable->selectRow(0);
}

// Starts in the folder of the last phase added, or the dialog's default when there is none.
// Returns true only when a new file was added.
bool CDlgAutoIndex::AddPhase() {
    const QString folder =
        m_PhaseFiles.isEmpty() ? QString() : QFileInfo(m_PhaseFiles.back()).absolutePath();
    const QString path =
        Files().Open(this, QStringLiteral("Add A Phase"), QString::fromLatin1(kPhaseFilter),
                     QStringLiteral("struct"), folder);
    if (path.isEmpty())
        return false;
    // A path already listed (exact string match) is only selected again, not added twice.
    const int known = static_cast<int>(m_PhaseFiles.indexOf(path));
    if (known >= 0) {
        m_pPhases->setCurrentRow(known);
        return false;
    }
    // A file that cannot be read says so now, not at the next search.
    const PhaseFileResult read = ReadPhaseFile(*m_pParams, path.toStdString());
    if (!read.phase) {
        ShowMessage(this, read.message);
        return false;
    }
    m_PhaseFiles << path;
    auto* item = new QListWidgetItem(QFileInfo(path).fileName(), m_pPhases);
    item->setToolTip(path);
    m_pPhases->setCurrentItem(item);
    PhasesChanged();
    return true;
}

void CDlgAutoIndex::UpdatePhaseButtons() {
    // Remove is enabled only while a phase row is current.
    m_pRemovePhase->setEnabled(m_pPhases->currentRow() >= 0);
}

// The first three columns are right-aligned. m_bFilling keeps OnRowSelected from simulating while
// the rows are rebuilt.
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

// Does nothing while a table is being filled, for a row outside the list, or when there is no
// simulate hook.
void CDlgAutoIndex::OnRowSelected(int row) {
    if (m_bFilling || row < 0 || row >= SolutionCount() || !m_hooks.simulate)
        return;
    const IndexSolution solution = Solution(row);
    // A grain of a further phase is simulated with that phase's crystal, and one of the
    // pattern's own phase with the pattern's crystal again.
    std::optional<CrystalData> crystal;
    bool ownPhase = true;
    // The crystal is chosen only while a grain is selected; after a single search it stays empty
    // and the pattern's crystal is kept.
    if (m_pGrainSearch && m_CurrentGrain >= 0) {
        const int phase =
            m_pGrainSearch->result.grains[static_cast<std::size_t>(m_CurrentGrain)].phase;
        crystal = m_pGrainSearch->crystals[static_cast<std::size_t>(phase)];
        ownPhase = phase == 0;
    }
    const bool shown = m_hooks.simulate([&solution, &crystal](CParameterSet& p) {
        // Taking over happens only when the crystal differs. For a grain of phase 0 this brings
        // the pattern's own crystal back after a further phase was shown.
        if (crystal && !SameCrystal(p, *crystal)) {
            TakeOverCrystal(p, *crystal);
            p.m_Isat = -1;
        }
        ApplySolution(p, solution);
    });
    // Recorded only when the simulation was shown. Suppose a grain of phase 1 is shown:
    // m_ShownPhase becomes crystals[1], and the next SearchGrains sees that crystal's name in the
    // parameters and restores crystals[0] as the first phase.
    if (shown && crystal)
        m_ShownPhase = ownPhase ? std::nullopt : crystal;
    // The table keeps the keys, so UP and DOWN step on through the solutions.
    if (isVisible()) {
        raise();
        activateWindow();
        m_pTable->setFocus();
    }
}

} // namespace xelmor
