/*
 * Carries a period's rows from the database into the tab's store and on to its tables and chart. A
 * fetch has three steps in a fixed order: a job is made from the pickers and the device table, the
 * old rows are cleared, and the outcome is swapped in and shown. FetchPeriodData runs all three on
 * the calling thread. Live rows take a shorter way: they are appended to the same store, and the
 * views are told which devices gained a row.
 */
#include "historyview/PeriodCommands.h"

#include "common/AppError.h"
#include "common/CountText.h"
#include "common/NaiveDateTime.h"
#include "db/CDataBase.h"
#include "history/PeriodFetch.h"
#include "history/PeriodFetchJob.h"
#include "history/PeriodStore.h"
#include "historyview/ReportsTab.h"
#include "historyview/TablePageControl.h"
#include "historyview/TrendChart.h"

#include <QLocale>
#include <algorithm>
#include <array>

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
    // An outcome without a store, such as the default one FetchPeriodData passes when there is no
    // job, leaves the rows alone; page, progress and status are still reset.
    if (outcome.store) {
        // The contents are exchanged and the store object stays, because the table models hold a
        // reference to it.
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
    // Work ends before the texts are set: setIncomplete refreshes the label only while no work is
    // set, and setWork(nullptr) may clear it.
    tab.setWork(nullptr);
    // An error cut the period short: the tables say so while they hold it.
    tab.setIncomplete(outcome.error ? outcome.error->simplified() + QStringLiteral(" (odczytano ")
                                          + CountText(std::int64_t(outcome.rowCount), nouns::rows) + QLatin1Char(')')
                                    : QString());
    // For a fetch that was not stopped the text is empty, and setWorkStatus then falls back to the
    // incomplete note, if there is one.
    tab.setWorkStatus(outcome.stopped ? QStringLiteral("Przerwano: odczytano ")
                                            + CountText(std::int64_t(outcome.rowCount), nouns::rows)
                                            + QLatin1Char('.')
                                      : QString());
}

namespace {

// A live row's fields as a period fetch gives them; the texts live in `utf8`.
PeriodRowFields FieldsOf(const MeasurementRow &row, std::array<QByteArray, 7> &utf8)
{
    // The result holds views into `utf8`, so the array must outlive it and the next call with the
    // same array invalidates them. DTValue must be set; the caller checks that.
    PeriodRowFields fields;
    fields.dt = naiveToSeconds(*row.DTValue);
    fields.value = row.VALUENumber;
    fields.exceedI = row.EXCEEDINumber;
    fields.exceedII = row.EXCEEDIINumber;
    const std::optional<QString> *texts[] = {&row.UNIT, &row.VALUETYPE, &row.RSSI, &row.ALARMI,
                                             &row.ALARMII, &row.ALARM, &row.TYPE};
    std::optional<QByteArrayView> *targets[] = {&fields.unit, &fields.valueType, &fields.rssi, &fields.alarmI,
                                                &fields.alarmII, &fields.alarm, &fields.type};
    for (std::size_t k = 0; k < utf8.size(); ++k) {
        if (!*texts[k])
            continue;
        utf8[k] = (*texts[k])->toUtf8();
        *targets[k] = QByteArrayView(utf8[k]);
    }
    return fields;
}

} // namespace

int FollowLiveRows(ReportsTab &tab, const std::vector<std::optional<MeasurementRow>> &rows, const QDateTime &now)
{
    if (!tab.tablesBuilt())
        return 0;
    PeriodStore &store = tab.store();
    const NaiveSeconds start = naiveToSeconds(tab.periodStart());
    std::vector<int> added;
    std::vector<std::pair<int, PeriodStore::Point>> points;
    std::array<QByteArray, 7> utf8;
    // Starting from `now` makes the end the later of the two: with now 12:00:00, a row of 11:59:58
    // gives 12:00:00 and a row of 12:00:05 gives 12:00:05.
    NaiveSeconds newest = naiveToSeconds(now);
    for (int i = 0; i < int(rows.size()) && i < store.deviceCount(); ++i) {
        const std::optional<MeasurementRow> &row = rows[std::size_t(i)];
        if (!row || !row->DTValue || !row->DTValue->isValid())
            continue;
        const PeriodRowFields fields = FieldsOf(*row, utf8);
        if (fields.dt < start || !store.appendNewest(i, fields))
            continue;
        added.push_back(i);
        newest = std::max(newest, fields.dt);
        // A row without a number still counts as added and reaches the tables, but gives the chart
        // no point.
        if (fields.value)
            points.push_back({i, {double(fields.dt), double(*fields.value)}});
    }
    if (added.empty())
        return 0;
    tab.trendChart()->appendPoints(points);
    tab.tablePages()->rowsAdded(added);
    // The period reaches the newest row, even one stamped ahead of this clock.
    const QDateTime end = naiveFromSeconds(newest);
    // The end moves forward only; a later end already on the pickers stays.
    if (end > tab.periodEnd())
        tab.followPeriodEnd(end);
    return int(added.size());
}

bool FetchPeriodData(ReportsTab &tab, CDataBase &db, const QString &table, std::size_t memoryBudget)
{
    if (!db.connected())
        return false;
    const std::unique_ptr<PeriodFetchJob> job = MakePeriodFetch(tab, db, table, memoryBudget);
    PeriodFetchOutcome outcome;
    // Connected but without built tables there is no job: nothing is read, and the result is still
    // true.
    if (job) {
        ClearFetchedData(tab);
        outcome = job->run();
    }
    ShowFetchOutcome(tab, outcome);
    if (outcome.error)
        throw AppError(*outcome.error);
    return true;
}

} // namespace orvek
