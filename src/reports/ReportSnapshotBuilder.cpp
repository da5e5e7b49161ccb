/*
 * Gathers settings, times, table texts and chart lines into one ReportSnapshot for the report
 * writers to print from. BuildReportSnapshot fills a ReportDevice for each index that both the
 * device table and the store cover. Chart points go through ReportLinePoints, either during the
 * build or later, through a callback left in the snapshot.
 */
#include "reports/ReportSnapshot.h"

#include "config/DeviceColor.h"
#include "history/ChartPointReduction.h"
#include "history/LineGaps.h"
#include "history/PeriodStore.h"
#include "history/StoredRow.h"
#include "reports/ReportPageLayout.h"
#include "reports/ReportTexts.h"

#include <algorithm>

namespace orvek {

// Gap breaks are put in before the reduction to ChartColumns, so the reduction works on points
// that already carry them.
std::vector<ReportPoint> ReportLinePoints(const PeriodStore &store, int device, bool gapBreaks)
{
    const std::vector<PeriodStore::Point> points =
        ReduceChartPoints(gapBreaks ? WithGapBreaks(store.chartPoints(device)) : store.chartPoints(device),
                          ReportPageLayout::ChartColumns);
    std::vector<ReportPoint> line;
    line.reserve(points.size());
    for (const PeriodStore::Point &p : points)
        line.push_back({p.x, p.y});
    return line;
}

ReportSnapshot BuildReportSnapshot(const DeviceTable &devices, const PeriodStore &store,
                                   const std::vector<bool> &lineVisible,
                                   const AppSettings &settings, const QDateTime &exportTime,
                                   const QDateTime &periodStart, const QDateTime &periodEnd,
                                   SnapshotLines lines)
{
    ReportSnapshot snapshot;
    snapshot.settings = settings;
    snapshot.exportTime = exportTime;
    snapshot.periodStart = periodStart;
    snapshot.periodEnd = periodEnd;

    for (const SummaryColumnSpec &column : SummaryColumns())
        snapshot.summaryHeader << SummaryColumnHeader(column.column);

    // With 5 devices in the table and 3 in the store the snapshot holds 3, so neither is asked for
    // an index it lacks.
    const int n = std::min(devices.count(), store.deviceCount());
    snapshot.devices.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        ReportDevice device;
        device.record = devices.at(i);
        device.summary = store.summary(i);
        device.displayName = DeviceDisplayName(device.record, settings.fullName);
        for (const SummaryColumnSpec &column : SummaryColumns())
            device.summaryRow << store.summaryCell(i + 1, column.column);

        device.line.title = device.displayName;
        device.line.color = DeviceColor(device.record);
        // A device past the end of lineVisible counts as shown: with 2 flags, device 2 is visible.
        device.line.visible = std::size_t(i) >= lineVisible.size() || lineVisible[std::size_t(i)];
        if (lines == SnapshotLines::Copied)
            device.line.points = ReportLinePoints(store, i, settings.chartGaps);
        if (settings.reportEvents)
            device.events = store.deviceRows(i).events;
        snapshot.devices.push_back(std::move(device));
    }
    // The callback holds the store by reference, so the store must outlive the snapshot; gapBreaks
    // is copied and keeps its value from the build.
    if (lines == SnapshotLines::FromStore)
        snapshot.linePoints = [&store, gapBreaks = settings.chartGaps](int device) {
            return ReportLinePoints(store, device, gapBreaks);
        };
    return snapshot;
}

} // namespace orvek
