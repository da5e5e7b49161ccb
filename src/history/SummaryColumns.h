#pragma once

#include <QString>
#include <array>
#include <vector>

namespace orvek {

struct DeviceRecord;
struct SensorSummary;

// The columns of the summary grid, in grid order. The grid, its CSV file, the report
// snapshot and the summary report address them by these names.
enum class SummaryColumn {
    Name,
    Project,
    Stage,
    UnitType,
    Count,
    Min,
    Max,
    Avg,
    Amp,
    Low1,
    Hysteresis1,
    High1,
    Exceed1Count,
    Alarm1LowCount,
    Alarm1HighCount,
    Low2,
    Hysteresis2,
    High2,
    Exceed2Count,
    Alarm2LowCount,
    Alarm2HighCount,
    CommAlarmCount,
};

inline constexpr int kSummaryColumnCount = int(SummaryColumn::CommAlarmCount) + 1;

// What a device's summary cells are written from.
struct SummaryCellSource {
    const DeviceRecord &record;
    const SensorSummary &summary;
    bool fullName = false;
};

// One column of the summary grid, described once: its title, its width on screen in
// pixels, whether the summary report prints it, and how a device's cell is written.
struct SummaryColumnSpec {
    SummaryColumn column;
    const char16_t *header;
    int width;
    bool inSummaryReport;
    QString (*text)(const SummaryCellSource &source);
};

// Every column, in grid order.
const std::array<SummaryColumnSpec, kSummaryColumnCount> &SummaryColumns();
const SummaryColumnSpec &SummaryColumnSpecOf(SummaryColumn column);
QString SummaryColumnHeader(SummaryColumn column);
int SummaryColumnWidth(SummaryColumn column);
QString SummaryColumnText(SummaryColumn column, const SummaryCellSource &source);
// The columns the summary report prints, in grid order.
const std::vector<SummaryColumn> &SummaryReportColumns();

} // namespace orvek
