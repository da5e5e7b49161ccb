#include "historyview/PeriodCommands.h"

#include "db/CDataBase.h"
#include "history/PeriodStore.h"
#include "history/PeriodFetch.h"
#include "historyview/FetchProgress.h"
#include "historyview/ReportsTab.h"
#include "historyview/TablePageControl.h"
#include "historyview/TrendChart.h"

#include <QProgressBar>
#include <exception>

namespace orvek {

namespace {

// Whatever way the fetch ends, the tables and the chart show what the store now holds.
// A fetch that ends in an error has not handed every device's line to the chart: each
// line is then set from the store, so the chart shows the same rows as the tables and the
// files.
class RefreshViewsOnExit {
public:
    explicit RefreshViewsOnExit(ReportsTab &tab) : m_tab(tab), m_exceptions(std::uncaught_exceptions()) {}
    ~RefreshViewsOnExit()
    {
        m_tab.tablePages()->reload();
        TrendChart &chart = *m_tab.trendChart();
        if (std::uncaught_exceptions() > m_exceptions) {
            const PeriodStore &store = m_tab.store();
            for (int i = 0; i < store.deviceCount() && i < chart.lineCount(); ++i)
                chart.setPoints(i, store.chartPoints(i));
        }
        chart.rescale();
    }

private:
    ReportsTab &m_tab;
    int m_exceptions;
};

} // namespace

bool FetchPeriodData(ReportsTab &tab, CDataBase &db, const QString &table, std::size_t memoryBudget)
{
    const QDateTime start = tab.periodStart();
    const QDateTime end = tab.periodEnd();
    if (!db.connected())
        return false;
    if (tab.tablesBuilt()) {
        RefreshViewsOnExit refresh(tab);
        FetchProgress progress(tab.store(), *tab.trendChart(), *tab.deviceProgress(), *tab.rowProgress());
        FetchPeriod(db, table, tab.store(), start, end, &progress, memoryBudget);
    }
    tab.tablePages()->setCurrentPage(0);
    tab.deviceProgress()->setValue(0);
    tab.rowProgress()->setValue(0);
    return true;
}

void PresetPeriodStart(ReportsTab &tab, CDataBase &db, const QString &table)
{
    if (!db.connected())
        return;
    tab.setPeriodStart(OldestReadingOrNow(db, table));
}

} // namespace orvek
