/*
 * Reads one period from the database, device by device, into the store and copies each device's
 * points to the chart line of the same index, while two progress bars advance. Scopes carry the
 * order: a device's sink must be destroyed before its chart points are read, and the views are
 * refreshed once the whole loop has been left. A second function picks the initial period start
 * from the oldest stored row.
 */
#include "history/view/PeriodFetch.h"

#include "common/NaiveDateTime.h"
#include "config/DeviceTable.h"
#include "db/CDataBase.h"
#include "db/MeasurementQueries.h"
#include "history/PeriodStore.h"
#include "history/view/FetchProgressSink.h"
#include "history/view/ReportsTab.h"
#include "history/view/TablePageControl.h"
#include "history/view/TrendChart.h"

#include <QProgressBar>

namespace orvek {

namespace {

// Whatever way the fetch ends, the tables and the chart show what the store now holds.
class RefreshViewsOnExit {
public:
    explicit RefreshViewsOnExit(ReportsTab &tab) : m_tab(tab) {}
    ~RefreshViewsOnExit()
    {
        m_tab.tablePages()->reload();
        m_tab.trendChart()->rescale();
    }

private:
    ReportsTab &m_tab;
};

} // namespace

bool FetchPeriodData(ReportsTab &tab, CDataBase &db, const QString &table)
{
    const QDateTime start = tab.periodStart();
    const QDateTime end = tab.periodEnd();
    if (!db.connected())
        return false;

    const DeviceTable *devices = tab.devices();
    const int deviceCount = devices ? devices->count() : 0;
    PeriodStore &store = tab.store();
    TrendChart &chart = *tab.trendChart();
    QProgressBar &deviceBar = *tab.deviceProgress();
    QProgressBar &rowBar = *tab.rowProgress();
    ProgressRepainter repainter{&deviceBar, &rowBar};

    deviceBar.setRange(0, deviceCount);
    deviceBar.setValue(0);
    repainter.repaintNow();

    {
        RefreshViewsOnExit refresh(tab);
        for (int i = 0; i < deviceCount; ++i) {
            // The chart may hold fewer lines than there are devices; the surplus devices still go
            // to the store.
            if (i < chart.lineCount())
                chart.clearPoints(i);
            {
                // Declared before the wrapper that refers to it, so it is destroyed after the
                // wrapper, at the end of this block.
                std::unique_ptr<PeriodRowSink> deviceSink = store.deviceSink(i);
                FetchProgressSink sink(*deviceSink, rowBar, repainter);
                QueryPeriodRows(db, table, SensorKey(devices->at(i)), start, end, sink);
                if (!sink.begun()) // no rows: the device is shown empty for this period
                    sink.begin(0);
            } // the store's sink finishes the statistics here
            if (i < chart.lineCount())
                chart.setPoints(i, store.chartPoints(i));
            deviceBar.setValue(i + 1);
            repainter.maybeRepaint();
        }
    }

    tab.tablePages()->setCurrentPage(0);
    deviceBar.setValue(0);
    rowBar.setValue(0);
    return true;
}

void PresetPeriodStart(ReportsTab &tab, CDataBase &db, const QString &table)
{
    if (!db.connected())
        return;
    const std::optional<MeasurementRow> oldest = QueryOldestRow(db, table);
    // An empty table, or an oldest row without a usable timestamp, falls back to the current time.
    if (oldest && oldest->DT && oldest->DTValue)
        tab.setPeriodStart(*oldest->DTValue);
    else
        tab.setPeriodStart(naiveNow());
}

} // namespace orvek
