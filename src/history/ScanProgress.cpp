#include "history/ScanProgress.h"

#include <algorithm>
#include <limits>

namespace orvek {

ScanProgress::ScanProgress(NaiveSeconds start, NaiveSeconds end, NaiveSeconds now, std::optional<quint64> rangeRows,
                           std::optional<quint64> tableRows)
    : m_start(start), m_spanEnd(now >= start && now < end ? now : end), m_rangeRows(rangeRows),
      m_tableRows(tableRows), m_newest(std::numeric_limits<NaiveSeconds>::min())
{
    // Writers that send a little late do not make a scan out of order.
    m_lateAfter = std::max<NaiveSeconds>(3600, (m_spanEnd - m_start) / 100);
}

quint64 ScanProgress::estimatedTotal() const
{
    if (m_rows == 0)
        return 0;
    double share = 0;
    if (inTimeOrder() && m_spanEnd > m_start)
        share = std::clamp(double(m_newest - m_start + 1) / double(m_spanEnd - m_start + 1), 0.0, 1.0);
    else if (inTimeOrder())
        share = 1;
    // The share of a few rows says little; the server's estimate of what it reads says
    // more, and a period that reaches far past the newest reading makes the share too
    // small, so the lower of the two counts.
    constexpr double TrustedShare = 0.01;
    constexpr quint64 TrustedRows = 1000;
    const std::optional<quint64> server = m_rangeRows ? m_rangeRows : m_tableRows;
    double total = 0;
    if (share >= TrustedShare && m_rows >= TrustedRows)
        total = server ? std::min(double(m_rows) / share, double(*server)) : double(m_rows) / share;
    else if (server)
        total = double(*server);
    else if (share > 0)
        total = double(m_rows) / share;
    return std::max(m_rows, quint64(std::min(total, 1e18)));
}

} // namespace orvek
