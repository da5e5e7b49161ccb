#include "historyview/FetchProgress.h"

#include "historyview/TrendChart.h"

#include <QProgressBar>
#include <limits>

namespace orvek {

namespace {
constexpr int RepaintIntervalMs = 50;
constexpr quint64 RowsBetweenClockChecks = 1024;
} // namespace

ProgressRepainter::ProgressRepainter(std::initializer_list<QProgressBar *> bars) : m_bars(bars)
{
    m_sinceRepaint.start();
}

bool ProgressRepainter::due() const
{
    return m_sinceRepaint.elapsed() >= RepaintIntervalMs;
}

void ProgressRepainter::maybeRepaint()
{
    if (due())
        repaintNow();
}

void ProgressRepainter::repaintNow()
{
    for (QProgressBar *bar : m_bars)
        if (bar->isVisible())
            bar->repaint();
    m_sinceRepaint.restart();
}

FetchProgress::FetchProgress(const PeriodStore &store, TrendChart &chart, QProgressBar &deviceBar,
                             QProgressBar &rowBar)
    : m_store(store), m_chart(chart), m_deviceBar(deviceBar), m_rowBar(rowBar), m_repainter{&deviceBar, &rowBar}
{
    m_deviceBar.setRange(0, m_store.deviceCount());
    m_deviceBar.setValue(0);
    m_repainter.repaintNow();
}

void FetchProgress::scanRowRead(quint64 rows)
{
    // Until the first device starts the row count is not known: the row bar shows work
    // going on.
    if (rows == 1) {
        m_rowBar.setRange(0, 0);
        m_repainter.repaintNow();
    } else if (rows % RowsBetweenClockChecks == 0) {
        m_repainter.maybeRepaint();
    }
}

void FetchProgress::deviceStarted(int device, quint64 rowCount)
{
    m_rows = 0;
    m_scale = 0;
    while ((rowCount >> m_scale) > quint64(std::numeric_limits<int>::max()))
        ++m_scale;
    m_rowBar.setRange(0, int(rowCount >> m_scale));
    m_rowBar.setValue(0);
    m_chart.clearPoints(device);
    m_repainter.maybeRepaint();
}

void FetchProgress::rowRead(int)
{
    // QProgressBar::setValue repaints at once when the bar visibly moves, so the value is
    // only set when a repaint is due anyway.
    if (++m_rows % RowsBetweenClockChecks == 0 && m_repainter.due()) {
        m_rowBar.setValue(int(m_rows >> m_scale));
        m_repainter.repaintNow();
    }
}

void FetchProgress::deviceDone(int device)
{
    m_chart.setPoints(device, m_store.chartPoints(device));
    m_deviceBar.setValue(device + 1);
    m_repainter.maybeRepaint();
}

} // namespace orvek
