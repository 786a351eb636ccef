// The look-up table's fit column and its sort box: with found peaks every row shows its fit
// beside a text that stays the searched one; unchecked, the list is exactly the searched list
// in its order; checked, the row that explains every peak comes first and simulates that
// pattern; the selection follows its row; without peaks there is no fit and no other order.
#include <QtTest>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <cstdlib>

#include "tests/gui/test_doubles.h"
#include "xelmor/index/lut_fit.h"
#include "xelmor/index/match.h"
#include "xelmor/tools/dlg_lut.h"

using namespace xelmor;
using namespace xelmor::test;

namespace {

QStringList ListTexts(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QStringList SearchedTexts(const CDlgLUT& lut) {
    QStringList out;
    for (const std::string& t : lut.Table().ShownRowTexts())
        out << QString::fromStdString(t);
    return out;
}

QString PositionText(const CDot& spot) {
    return QStringLiteral("%1, %2").arg(spot.x / 10, 0, 'g', 17).arg(spot.y / 10, 0, 'g', 17);
}

} // namespace

class LutFitColumnTest : public QObject {
    Q_OBJECT
private slots:
    void sortByFitLeavesTheSearchedListWhenUnchecked() {
        StartedApp s;
        s.Simulate();
        const std::vector<CDot> spots = s.doc->Spots();
        // The pattern's own spots as found peaks.
        PeakList peaks;
        for (const CDot& d : spots)
            peaks.push_back({d.x / 10, d.y / 10, d.intensity});
        s.doc->SetPeaks(peaks);

        // Two strong spots of low indices marked, and a pair search.
        std::vector<const CDot*> low;
        for (const CDot& d : spots)
            if (std::max({std::abs(d.h), std::abs(d.k), std::abs(d.l)}) <= 2)
                low.push_back(&d);
        QVERIFY(low.size() >= 2);
        CDlgLUT* lut = s.frame->LookUpTable();
        lut->ShowTable();
        CParameterSet& p = s.Params();
        p.m_MajorX = low[0]->x, p.m_MajorY = low[0]->y;
        p.m_SecondX = low[1]->x, p.m_SecondY = low[1]->y;
        lut->MajorPosition()->setText(PositionText(*low[0]));
        lut->SecondPosition()->setText(PositionText(*low[1]));
        lut->OnSearchPairs();
        auto* list = lut->findChild<QListWidget*>(QStringLiteral("id1235"));
        auto* sort = lut->findChild<QCheckBox*>(QStringLiteral("lutSortByFit"));
        QVERIFY(list && sort);
        const int rows = lut->Table().ShownCount();
        QVERIFY(rows > 2);
        QCOMPARE(static_cast<int>(lut->Fits().size()), rows);

        // Unchecked: the searched texts in the searched order; the fit stands beside them.
        QVERIFY(!sort->isChecked());
        const QStringList searched = SearchedTexts(*lut);
        QCOMPARE(ListTexts(list), searched);
        for (int i = 0; i < rows; ++i)
            QCOMPARE(list->item(i)->data(Qt::AccessibleTextRole).toString(),
                     searched[i] + QStringLiteral(", fit ") +
                         QString::fromStdString(RowFitText(lut->Fits()[i])));

        // Checked: the best fit first, and it explains every peak.
        sort->setChecked(true);
        const std::vector<int> order = RowsByFit(lut->Fits());
        QStringList sorted;
        for (int row : order)
            sorted << searched[row];
        QCOMPARE(ListTexts(list), sorted);
        QVERIFY(ListTexts(list) != searched);
        const RowFit& best = lut->Fits()[static_cast<std::size_t>(order.front())];
        QCOMPARE(best.matched, static_cast<int>(peaks.size()));

        // Selecting the first shown row simulates that row.
        list->setCurrentRow(0);
        QVERIFY(s.doc->PeakMatch());
        QCOMPARE(s.doc->PeakMatch()->matched, static_cast<int>(peaks.size()));

        // Unchecked again: the searched list, the same row still selected.
        sort->setChecked(false);
        QCOMPARE(ListTexts(list), searched);
        QCOMPARE(list->currentRow(), order.front());
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(lut->findChild<QLabel*>(QStringLiteral("id1239"))->text(),
                 QString::fromStdString(RowOfCountText(order.front() + 1, rows)));

        // Without peaks there is no fit, and checking the box keeps the searched order.
        s.doc->SetPeaks({});
        QVERIFY(lut->Fits().empty());
        sort->setChecked(true);
        QCOMPARE(ListTexts(list), searched);
        QVERIFY(!list->item(0)->data(Qt::AccessibleTextRole).isValid());
        QVERIFY2(s.messages.messages.empty(), qPrintable(s.messages.Texts().join('\n')));
    }
};

QTEST_MAIN(LutFitColumnTest)
#include "lut_fit_column_test.moc"
