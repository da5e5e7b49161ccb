/*
 * Builds a device's SensorSummary from its readings in one pass: reset(), then add() for each row
 * from the newest down, then finish(). The sum and the rows of the extremes stay in the
 * accumulator, while the counts and extremes are written straight into the summary. addNewest()
 * instead extends a finished summary by one newer row, with the running sum kept by the caller.
 */
#include "history/SummaryAccumulator.h"

#include <cmath>

namespace orvek {

void SummaryAccumulator::reset(SensorSummary &summary)
{
    m_sum = 0.0;
    m_minRow = NoRow;
    m_maxRow = NoRow;
    // The bounds lie so far out that a first ordinary value, say 21.5, becomes both minimum and
    // maximum.
    summary.min = 3.4e38f;
    summary.max = -3.4e38f;
    summary.count = 0;
    summary.exceed1Count = 0;
    summary.alarm1LowCount = 0;
    summary.alarm1HighCount = 0;
    summary.exceed2Count = 0;
    summary.alarm2LowCount = 0;
    summary.alarm2HighCount = 0;
    summary.commAlarmCount = 0;
}

void SummaryAccumulator::addValue(SensorSummary &summary, float v, std::size_t rowIndex)
{
    m_sum += v;
    // Strict comparisons: rows come newest first, so the newest extreme is kept.
    if (v < summary.min) {
        summary.min = v;
        m_minRow = rowIndex;
    }
    if (v > summary.max) {
        summary.max = v;
        m_maxRow = rowIndex;
    }
    ++summary.count;
}

void SummaryAccumulator::count(SensorSummary &summary, bool exceedI, bool exceedII, const ReadingAlarms &alarms)
{
    if (exceedI)
        ++summary.exceed1Count;
    if (exceedII)
        ++summary.exceed2Count;
    if (alarms.alarmI == AlarmMark::High)
        ++summary.alarm1HighCount;
    else if (alarms.alarmI == AlarmMark::Low)
        ++summary.alarm1LowCount;
    if (alarms.alarmII == AlarmMark::High)
        ++summary.alarm2HighCount;
    else if (alarms.alarmII == AlarmMark::Low)
        ++summary.alarm2LowCount;
    if (alarms.communication)
        ++summary.commAlarmCount;
}

void SummaryAccumulator::add(SensorSummary &summary, const PeriodRowFields &row, std::size_t rowIndex)
{
    if (row.value)
        addValue(summary, *row.value, rowIndex);
    // Runs for rows without a value too, so a row that holds only an alarm still reaches the alarm
    // counts.
    count(summary, bool(row.exceedI), bool(row.exceedII), ClassifyReading(row));
}

void SummaryAccumulator::add(SensorSummary &summary, const StoredRow &row, const AlarmIds &alarms,
                             std::size_t rowIndex)
{
    if (row.flags & StoredRow::HasValue)
        addValue(summary, row.value, rowIndex);
    count(summary, row.flags & StoredRow::HasExceedI, row.flags & StoredRow::HasExceedII,
          ClassifyReading(row, alarms));
}

void SummaryAccumulator::finish(SensorSummary &summary, const std::function<QString(std::size_t)> &dtText)
{
    if (summary.count > 0) {
        finishValues(summary, m_sum);
        // Values can be counted without setting an extreme, as a NaN fails both comparisons, and
        // then there is no row to ask for its date.
        if (m_minRow != NoRow)
            summary.minDt = dtText(m_minRow);
        if (m_maxRow != NoRow)
            summary.maxDt = dtText(m_maxRow);
        return;
    }
    // Without a single value the whole summary goes back to its defaults, alarm counts included.
    const SensorSummary zero;
    summary = zero;
}

void SummaryAccumulator::finishValues(SensorSummary &summary, double sum)
{
    summary.avg = float(static_cast<long double>(sum) / summary.count);
    // With a minimum of 18 and a maximum of 22 the difference is -4 and the amplitude 4.
    summary.amp = std::fabs(float(static_cast<long double>(summary.min) - summary.max));
}

bool SummaryAccumulator::addNewest(SensorSummary &summary, double &sum, const StoredRow &row, const AlarmIds &alarms,
                                   const std::function<QString()> &dtText)
{
    // finish() dropped the alarm counts of such a summary, so it cannot be extended; false leaves
    // it and the sum untouched.
    if (summary.count == 0)
        return false;
    count(summary, row.flags & StoredRow::HasExceedI, row.flags & StoredRow::HasExceedII,
          ClassifyReading(row, alarms));
    if (!(row.flags & StoredRow::HasValue))
        return true;
    const float v = row.value;
    sum += v;
    ++summary.count;
    // As add() would see it first: taken unless beyond the starting bounds, kept on a tie.
    if (v < 3.4e38f && v <= summary.min) {
        summary.min = v;
        summary.minDt = dtText();
    }
    if (v > -3.4e38f && v >= summary.max) {
        summary.max = v;
        summary.maxDt = dtText();
    }
    finishValues(summary, sum);
    return true;
}

} // namespace orvek
