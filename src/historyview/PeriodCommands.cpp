#include "historyview/PeriodCommands.h"

#include "common/AppError.h"
#include "db/CDataBase.h"
#include "history/PeriodFetch.h"
#include "history/PeriodFetchJob.h"
#include "history/PeriodStore.h"
#include "historyview/ReportsTab.h"
#include "historyview/TablePageControl.h"
#include "historyview/TrendChart.h"

#include <QLocale>

namespace orvek {

std::unique_ptr<PeriodFetchJob> MakePeriodFetch(ReportsTab &tab, const CDataBase &db, const QString &table,
                                                std::size_t memoryBudget)
{
    if (!db.connected() || !tab.tablesBuilt())
        return nullptr;
    return std::make_unique<PeriodFetchJob>(db, table, *tab.devices(), tab.store().fullName(), tab.periodStart(),
                                            tab.periodEnd(), memoryBudget);
}

void ClearFetchedData(ReportsTab &tab)
{
    if (!tab.tablesBuilt())
        return;
    tab.setIncomplete(QString());
    tab.store().startFetch();
    TrendChart &chart = *tab.trendChart();
    for (int i = 0; i < chart.lineCount(); ++i)
        chart.clearPoints(i);
    tab.tablePages()->reload();
}

void ShowFetchOutcome(ReportsTab &tab, PeriodFetchOutcome &outcome)
{
    if (outcome.store) {
        tab.store().swap(*outcome.store);
        outcome.store.reset(); // the previous period's rows go now
        TrendChart &chart = *tab.trendChart();
        for (int i = 0; i < int(outcome.chartPoints.size()) && i < chart.lineCount(); ++i)
            chart.setPoints(i, std::move(outcome.chartPoints[std::size_t(i)]));
        outcome.chartPoints.clear();
        tab.tablePages()->reload();
        chart.rescale();
    }
    tab.tablePages()->setCurrentPage(0);
    tab.setWork(nullptr);
    // An error cut the period short: the tables say so while they hold it.
    tab.setIncomplete(outcome.error ? outcome.error->simplified()
                                        + QStringLiteral(" (odczytano %1 wierszy)").arg(QLocale::c().toString(outcome.rowCount))
                                    : QString());
    tab.setWorkStatus(outcome.stopped ? QStringLiteral("Przerwano: odczytano %1 wierszy.")
                                            .arg(QLocale::c().toString(outcome.rowCount))
                                      : QString());
}

bool FetchPeriodData(ReportsTab &tab, CDataBase &db, const QString &table, std::size_t memoryBudget)
{
    if (!db.connected())
        return false;
    const std::unique_ptr<PeriodFetchJob> job = MakePeriodFetch(tab, db, table, memoryBudget);
    PeriodFetchOutcome outcome;
    if (job) {
        ClearFetchedData(tab);
        outcome = job->run();
    }
    ShowFetchOutcome(tab, outcome);
    if (outcome.error)
        throw AppError(*outcome.error);
    return true;
}

void PresetPeriodStart(ReportsTab &tab, CDataBase &db, const QString &table)
{
    if (!db.connected())
        return;
    tab.setPeriodStart(OldestReadingOrNow(db, table));
}

} // namespace orvek
