#pragma once

#include "db/MeasurementRow.h"
#include "history/ReadingAlarms.h"
#include "history/SensorSummary.h"
#include "history/StoredRow.h"

#include <cstddef>
#include <functional>

namespace orvek {

// Condenses one device's rows (newest first) into its SensorSummary. Single precision as
// stored: values are 32-bit floats, the running sum is 64-bit, avg and amp are stored as
// 32-bit floats. The DT texts of the extremes are looked up only at the end, by row index.
class SummaryAccumulator {
public:
    // Starts the accumulation: sum 0, min +3.4e38f, max -3.4e38f, all counts 0.
    void reset(SensorSummary &summary);
    void add(SensorSummary &summary, const PeriodRowFields &row, std::size_t rowIndex);
    using AlarmIds = AlarmTextIds;
    void add(SensorSummary &summary, const StoredRow &row, const AlarmIds &alarms, std::size_t rowIndex);
    // avg and amp, or zeros (counts included) when no value was taken.
    void finish(SensorSummary &summary, const std::function<QString(std::size_t)> &dtText);
    double sum() const { return m_sum; }

    // Takes a row newer than every row of a finished summary whose running sum is `sum`:
    // the result of summarizing all the rows again (the sum, done in another order, is the
    // same while it stays exact). False, nothing changed, when the summary holds no value:
    // its counts were not kept, so the rows must be summarized again.
    static bool addNewest(SensorSummary &summary, double &sum, const StoredRow &row, const AlarmIds &alarms,
                          const std::function<QString()> &dtText);

private:
    void addValue(SensorSummary &summary, float v, std::size_t rowIndex);
    static void finishValues(SensorSummary &summary, double sum);
    static void count(SensorSummary &summary, bool exceedI, bool exceedII, const ReadingAlarms &alarms);
    static constexpr std::size_t NoRow = std::size_t(-1);
    double m_sum = 0.0;
    std::size_t m_minRow = NoRow;
    std::size_t m_maxRow = NoRow;
};

} // namespace orvek
