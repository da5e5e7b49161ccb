#pragma once

#include "history/PeriodFetch.h"

#include <QElapsedTimer>
#include <initializer_list>
#include <vector>

class QProgressBar;

namespace orvek {

class TrendChart;

// Keeps progress bars visibly moving while a long job runs on the window's thread: the
// bars are repainted directly (no event processing, so no timer or click is handled),
// at most every 50 ms.
class ProgressRepainter {
public:
    explicit ProgressRepainter(std::initializer_list<QProgressBar *> bars);
    bool due() const;
    void maybeRepaint();
    void repaintNow();

private:
    std::vector<QProgressBar *> m_bars;
    QElapsedTimer m_sinceRepaint;
};

// Follows a period fetch: the device bar counts devices, the row bar the rows of the
// current device, and each device's chart line is refilled from the store when it is done.
class FetchProgress : public FetchObserver {
public:
    FetchProgress(const PeriodStore &store, TrendChart &chart, QProgressBar &deviceBar, QProgressBar &rowBar);

    void scanRowRead(quint64 rows) override;
    void deviceStarted(int device, quint64 rowCount) override;
    void rowRead(int device) override;
    void deviceDone(int device) override;

private:
    const PeriodStore &m_store;
    TrendChart &m_chart;
    QProgressBar &m_deviceBar;
    QProgressBar &m_rowBar;
    ProgressRepainter m_repainter;
    quint64 m_rows = 0;
    int m_scale = 0; // right shift that fits the row count into the bar's int range
};

} // namespace orvek
