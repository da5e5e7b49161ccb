#pragma once

#include "reports/ReportSnapshot.h"

#include <QString>
#include <span>

namespace orvek {

// What a cell of the sensor report's table is written from.
struct SensorReportSource {
    const ReportSnapshot &snapshot;
    const ReportDevice &device;
};

// One row of the sensor report's table, described once: the label of column 0, whether it
// is a section header (black, bold, no value), and how the value of column 1 is written.
struct SensorReportRow {
    // How the printed value fits its cell: whole (running on past it), or cut as a name.
    enum class Fit { Whole, Name };

    const char16_t *label;
    bool section;
    QString (*value)(const SensorReportSource &source); // null for a section header
    Fit fit = Fit::Whole;
};

// The sensor report's grid (TFReport001) is drawn for this many rows: a row added or
// taken away does not compile until the grid is drawn again for the new count.
inline constexpr std::size_t SensorReportRowCount = 27;

// The rows in print order: description, settings, statistics.
std::span<const SensorReportRow, SensorReportRowCount> SensorReportRows();
QString SensorReportLabel(const SensorReportRow &row);
QString SensorReportValue(const SensorReportRow &row, const SensorReportSource &source);

} // namespace orvek
