#pragma once

#include "common/NaiveDateTime.h"

#include <QtGlobal>
#include <optional>

namespace orvek {

// How many rows a period scan will give, estimated as its rows come: from the share of the
// period's time they have covered while they come in DT order (a DT index, or a table
// written in time order), and from the server's estimate of the range it reads (else of
// its table), the lower of the two. Never below the rows read; 0 while nothing can be told.
class ScanProgress {
public:
    // The period [start, end] is taken to end at `now` when it reaches into the future.
    ScanProgress(NaiveSeconds start, NaiveSeconds end, NaiveSeconds now, std::optional<quint64> rangeRows,
                 std::optional<quint64> tableRows);

    void row(NaiveSeconds dt)
    {
        ++m_rows;
        if (dt > m_newest)
            m_newest = dt;
        else if (dt < m_newest - m_lateAfter)
            ++m_late;
    }
    quint64 rows() const { return m_rows; }
    quint64 estimatedTotal() const;

private:
    bool inTimeOrder() const { return m_late * 100 <= m_rows; }

    NaiveSeconds m_start;
    NaiveSeconds m_spanEnd;
    NaiveSeconds m_lateAfter;
    std::optional<quint64> m_rangeRows;
    std::optional<quint64> m_tableRows;
    quint64 m_rows = 0;
    quint64 m_late = 0; // rows well behind the newest DT before them
    NaiveSeconds m_newest;
};

} // namespace orvek
