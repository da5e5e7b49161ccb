/*
 * Wraps a row sink so that a long fetch visibly moves a progress bar. Rows go to the inner sink
 * first and are then counted. While they stream in, the bar and the repaint clock are consulted
 * once per 1024 rows, which keeps their cost out of the per-row path.
 */
#include "history/view/FetchProgressSink.h"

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

void ProgressRepainter::maybeRepaint()
{
    if (m_sinceRepaint.elapsed() >= RepaintIntervalMs)
        repaintNow();
}

void ProgressRepainter::repaintNow()
{
    for (QProgressBar *bar : m_bars)
        if (bar->isVisible())
            bar->repaint();
    m_sinceRepaint.restart();
}

FetchProgressSink::FetchProgressSink(PeriodRowSink &inner, QProgressBar &bar, ProgressRepainter &repainter)
    : m_inner(inner), m_bar(bar), m_repainter(repainter)
{
}

void FetchProgressSink::begin(quint64 rowCount)
{
    m_begun = true;
    m_rows = 0;
    m_scale = 0;
    // With 5,000,000,000 rows one shift gives 2,500,000,000, still above 2,147,483,647; the second
    // gives 1,250,000,000, so m_scale ends at 2 and row() shifts its count by the same 2.
    while ((rowCount >> m_scale) > quint64(std::numeric_limits<int>::max()))
        ++m_scale;
    m_bar.setRange(0, int(rowCount >> m_scale));
    m_bar.setValue(0);
    m_inner.begin(rowCount);
    m_repainter.maybeRepaint();
}

void FetchProgressSink::row(const PeriodRowFields &fields)
{
    m_inner.row(fields);
    ++m_rows;
    if (m_rows % RowsBetweenClockChecks == 0) {
        m_bar.setValue(int(m_rows >> m_scale));
        m_repainter.maybeRepaint();
    }
}

} // namespace orvek
