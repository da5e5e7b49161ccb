#pragma once

#include "db/MeasurementRow.h"

#include <QElapsedTimer>
#include <initializer_list>
#include <vector>

class QProgressBar;

namespace orvek {

// Keeps progress bars visibly moving while a long job runs on the window's thread: the
// bars are repainted directly (no event processing, so no timer or click is handled),
// at most every 50 ms.
class ProgressRepainter {
public:
    explicit ProgressRepainter(std::initializer_list<QProgressBar *> bars);
    void maybeRepaint();
    void repaintNow();

private:
    std::vector<QProgressBar *> m_bars;
    QElapsedTimer m_sinceRepaint;
};

// Passes a device's rows on to the store's sink and advances the row progress bar.
class FetchProgressSink : public PeriodRowSink {
public:
    FetchProgressSink(PeriodRowSink &inner, QProgressBar &bar, ProgressRepainter &repainter);

    void begin(quint64 rowCount) override;
    void row(const PeriodRowFields &fields) override;

    bool begun() const { return m_begun; }
    quint64 rows() const { return m_rows; }

private:
    PeriodRowSink &m_inner;
    QProgressBar &m_bar;
    ProgressRepainter &m_repainter;
    quint64 m_rows = 0;
    int m_scale = 0; // right shift that fits the row count into the bar's int range
    bool m_begun = false;
};

} // namespace orvek
