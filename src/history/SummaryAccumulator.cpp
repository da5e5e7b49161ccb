#include "history/SummaryAccumulator.h"

#include <cmath>

namespace orvek {

namespace {

bool isText(const std::optional<QByteArrayView> &field, char text)
{
    return field && field->size() == 1 && (*field)[0] == text;
}

} // namespace

void SummaryAccumulator::reset(SensorSummary &summary)
{
    m_sum = 0.0;
    m_minRow = NoRow;
    m_maxRow = NoRow;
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

void SummaryAccumulator::add(SensorSummary &summary, const PeriodRowFields &row, std::size_t rowIndex)
{
    if (row.value) {
        const float v = *row.value;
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
    if (row.exceedI)
        ++summary.exceed1Count;
    if (row.exceedII)
        ++summary.exceed2Count;
    if (isText(row.alarmI, 'H'))
        ++summary.alarm1HighCount;
    else if (isText(row.alarmI, 'L'))
        ++summary.alarm1LowCount;
    if (isText(row.alarmII, 'H'))
        ++summary.alarm2HighCount;
    else if (isText(row.alarmII, 'L'))
        ++summary.alarm2LowCount;
    if (isText(row.alarm, 'C'))
        ++summary.commAlarmCount;
}

void SummaryAccumulator::finish(SensorSummary &summary, const std::function<QString(std::size_t)> &dtText)
{
    if (summary.count > 0) {
        summary.avg = float(static_cast<long double>(m_sum) / summary.count);
        summary.amp = std::fabs(float(static_cast<long double>(summary.min) - summary.max));
        if (m_minRow != NoRow)
            summary.minDt = dtText(m_minRow);
        if (m_maxRow != NoRow)
            summary.maxDt = dtText(m_maxRow);
        return;
    }
    const SensorSummary zero;
    summary = zero;
}

} // namespace orvek
