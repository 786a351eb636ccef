// A long run in the window: it shows a progress dialog with Cancel, takes no other input while
// it runs, and a cancelled run leaves the pattern on show, the parameter set and the panel's
// controls exactly as they were.
#include <QtTest>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTimer>

#include <cstdint>

#include "tests/gui/test_doubles.h"
#include "xelmor/ui/commands.h"
#include "xelmor/ui/run_progress.h"
#include "xelmor/core/geometry.h"
#include "xelmor/core/simulation.h"

using namespace xelmor;
using namespace xelmor::test;

namespace {

// A cubic cell of 100 Angstrom with 64 atoms at fixed pseudo-random general positions and the
// geometry dialog's default ranges: its runs take long enough to be cancelled.
void SetUpLargeCell(CParameterSet& p) {
    constexpr double a = 100;
    CrystalData cell{"Large", a, a, a, 90, 90, 90, {}};
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = 1664525u * state + 1013904223u;
        return static_cast<int>((state >> 8) % 1000) / 1000.0;
    };
    static constexpr int kElements[4] = {26, 8, 14, 20};
    for (int i = 0; i < 64; ++i) {
        const double x = next(), y = next(), z = next();
        cell.atoms.push_back({kElements[i % 4], x, y, z, 1.0});
    }
    TakeOverCrystal(p, std::move(cell));
    MarkCrystalChanged(p);
    p.m_H = 0, p.m_K = 0, p.m_L = 1;
    p.m_h = 1, p.m_k = 0, p.m_l = 0;
    p.m_Hmax = p.m_Kmax = p.m_Lmax = DefaultIndexLimit(a);
    p.m_Rot1 = 10, p.m_Rot2 = 20, p.m_Rot3 = 30;
    MarkGeometryConfirmed(p);
}

QProgressDialog* ShownProgress() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Every few milliseconds while a run is waited for: `act` with the progress dialog once it is
// shown.
class WhileRunning : public QObject {
public:
    explicit WhileRunning(std::function<void(QProgressDialog*)> act) : m_act(std::move(act)) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (QProgressDialog* d = ShownProgress()) {
                ++shown;
                m_act(d);
            }
        });
        m_timer.start(2);
    }
    int shown = 0;

private:
    std::function<void(QProgressDialog*)> m_act;
    QTimer m_timer;
};

struct Levels {
    double isat, imax, itrunc, saturate, truncate, rot1;
    bool operator==(const Levels&) const = default;
};
Levels LevelsOf(const CParameterSet& p) {
    return {p.m_Isat, p.m_Imax, p.m_Itrunc, p.m_Saturate, p.m_Truncate, p.m_Rot1};
}

} // namespace

class RunProgressTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // The dialog at once, so that a run of a fraction of a second shows it.
        SetProgressTiming({0, 0});
    }
    void cleanup() { SetProgressTiming({}); }

    void aCancelledRunLeavesThePatternAndTheParameters() {
        StartedApp s;
        SetUpLargeCell(s.Params());
        s.bar->ValuesToControls();
        s.frame->OnCommand(ID_UPDATE_BAR_TO_APP);
        QVERIFY(!s.doc->Spots().empty());
        const std::vector<CDot> spots = s.doc->Spots();
        const Levels levels = LevelsOf(s.Params());
        auto* rot1 = s.bar->findChild<QLineEdit*>(QStringLiteral("id1075"));
        auto* count = s.bar->findChild<QLabel*>(QStringLiteral("id1167"));
        const QString rotText = rot1->text(), countText = count->text();
        QSignalSpy cancelled(s.doc, &CXelmorDoc::RunCancelled);
        QSignalSpy runs(s.doc, &CXelmorDoc::SpotCountChanged);

        WhileRunning cancel([](QProgressDialog* d) { d->cancel(); });
        rot1->setText(QStringLiteral("12"));
        rot1->setFocus();
        QTest::keyClick(rot1, Qt::Key_Return);
        QVERIFY(cancel.shown > 0);
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(runs.count(), 0);
        QVERIFY(s.doc->Spots() == spots);
        QVERIFY(LevelsOf(s.Params()) == levels);
        QCOMPARE(rot1->text(), rotText);
        QCOMPARE(count->text(), countText);
        QVERIFY(!ShownProgress());
        QVERIFY(s.messages.messages.empty());
    }

    // While the run is waited for, Enter in a panel edit and an update cycle posted meanwhile
    // start no second run.
    void aRunTakesNoOtherInput() {
        StartedApp s;
        SetUpLargeCell(s.Params());
        s.bar->ValuesToControls();
        s.frame->OnCommand(ID_UPDATE_BAR_TO_APP);
        auto* rot1 = s.bar->findChild<QLineEdit*>(QStringLiteral("id1075"));
        auto* count = s.bar->findChild<QLabel*>(QStringLiteral("id1167"));
        QSignalSpy runs(s.doc, &CXelmorDoc::SpotCountChanged);

        bool acted = false;
        WhileRunning meddle([&](QProgressDialog*) {
            if (acted)
                return;
            acted = true;
            rot1->setText(QStringLiteral("40"));
            QTest::keyClick(rot1, Qt::Key_Return);
            QTimer::singleShot(0, s.bar, [&s] { s.bar->OnCommand(ID_UPDATE_BAR); });
        });
        rot1->setText(QStringLiteral("12"));
        s.bar->OnCommand(ID_UPDATE_BAR);
        QVERIFY(acted);
        QTest::qWait(20);
        QCOMPARE(runs.count(), 1);
        QCOMPARE(s.Params().m_Rot1, 12.0);
        QCOMPARE(count->text(), QString::fromStdString(SpotCountText(int(s.doc->Spots().size()))));
        QVERIFY(!ShownProgress());
    }
};

QTEST_MAIN(RunProgressTest)
#include "run_progress_test.moc"
