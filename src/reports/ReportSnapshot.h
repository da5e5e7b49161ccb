#pragma once

#include "config/DeviceTable.h"
#include "config/Settings.h"
#include "history/AlarmEvent.h"
#include "history/SensorSummary.h"
#include "history/SummaryColumns.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace orvek {

class PeriodStore;

// One point of a chart line: x in naive seconds, y the value.
struct ReportPoint {
    double x;
    double y;
};

// A device's line of the trend chart as the reports copy it.
struct ReportChartLine {
    QString title;
    QColor color;
    bool visible = true;
    std::vector<ReportPoint> points; // oldest first
};

// Everything the reports read about one device.
struct ReportDevice {
    DeviceRecord record;
    SensorSummary summary;
    QString displayName;
    QStringList summaryRow; // the summary grid's texts of this device's row, by SummaryColumn
    QString summaryText(SummaryColumn column) const { return summaryRow.value(int(column)); }
    ReportChartLine line;
    std::vector<AlarmEvent> events; // by start; only with settings.reportEvents
};

// What the last fetch and the report command left, copied when the command starts, so
// the reports never reach into widgets. Date-times are naive (see common/NaiveDateTime.h).
struct ReportSnapshot {
    std::vector<ReportDevice> devices; // device order
    QStringList summaryHeader;         // the summary grid's column titles, by SummaryColumn
    AppSettings settings;              // reportsUser, allCharts, fullName, chartScale, chartMin, chartMax, reportEvents
    QDateTime exportTime;
    QDateTime periodStart;
    QDateTime periodEnd;
    // When set, the devices' line points are left empty and come from here, one device at
    // a time, while its page is drawn (a sensor report of thousands of pages then never
    // holds every line at once).
    std::function<std::vector<ReportPoint>(int device)> linePoints;
};

// How BuildReportSnapshot gives the chart lines' points: copied into every device, through
// ReportSnapshot::linePoints from the store (which must not change meanwhile), or not at all
// (the caller fills them, as orvek-report does from the lines it kept while the store went).
enum class SnapshotLines { Copied, FromStore, None };

// What the printed charts can show of a device's line: the store's points (with breaks at
// the pauses when `gapBreaks`) reduced to the chart's columns.
std::vector<ReportPoint> ReportLinePoints(const PeriodStore &store, int device, bool gapBreaks);

// Copies the state of the devices, the period store and the chart lines.
// lineVisible[i] is whether line i is shown; missing entries count as shown.
ReportSnapshot BuildReportSnapshot(const DeviceTable &devices, const PeriodStore &store,
                                   const std::vector<bool> &lineVisible,
                                   const AppSettings &settings, const QDateTime &exportTime,
                                   const QDateTime &periodStart, const QDateTime &periodEnd,
                                   SnapshotLines lines = SnapshotLines::Copied);

} // namespace orvek
