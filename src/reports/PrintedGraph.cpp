/*
 * Thins a chart line for printing before QCustomPlot draws it. The base class asks
 * getOptimizedLineData for the data to draw and turns it into pixel points; drawLinePlot then
 * rounds these to the grid, lets the shared cover drop hidden stretches and passes the rest to the
 * base class. printedVertices gives the cover the same rounded points ahead of drawing. The
 * cover's marks are per segment, so both paths must produce the same vertices.
 */
#include "reports/PrintedGraph.h"

#include "reports/PrintedLineCover.h"

#include <cmath>

namespace orvek {

PrintedGraph::PrintedGraph(QCPAxis *keyAxis, QCPAxis *valueAxis, PrintedLineCover *cover)
    : QCPGraph(keyAxis, valueAxis), m_cover(cover)
{
}

void PrintedGraph::getOptimizedLineData(QVector<QCPGraphData> *lineData,
                                        const QCPGraphDataContainer::const_iterator &begin,
                                        const QCPGraphDataContainer::const_iterator &end) const
{
    if (!lineData)
        return;
    lineData->clear();
    QCPAxis *keyAxis = mKeyAxis.data();
    if (!keyAxis || begin == end)
        return;
    // Columns one pixel wide, counted from the left end of the axis.
    const double origin = keyAxis->coordToPixel(keyAxis->range().lower);
    // The sign makes column numbers grow with the key even on a reversed or vertical axis.
    const double direction = keyAxis->pixelOrientation();
    auto columnOf = [&](double key) { return std::floor((keyAxis->coordToPixel(key) - origin) * direction); };
    auto keyAt = [&](double column, double fraction) {
        return keyAxis->pixelToCoord(origin + direction * (column + fraction));
    };

    // NaN stands for "no column before": any comparison with it is false, so the next column
    // counts as a fresh start.
    double previousColumn = std::nan("");
    auto it = begin;
    while (it != end) {
        if (std::isnan(it->value)) { // a break: the line starts afresh after it
            lineData->append(*it++);
            previousColumn = std::nan("");
            continue;
        }
        const double column = columnOf(it->key);
        const auto first = it;
        double low = it->value, high = it->value;
        int count = 0;
        for (; it != end && columnOf(it->key) == column && !std::isnan(it->value); ++it, ++count) {
            low = std::min(low, it->value);
            high = std::max(high, it->value);
        }
        // The inner loop stopped one past the column's last point.
        const auto last = it - 1;
        if (count == 1) {
            lineData->append(*first);
        } else {
            // A column that does not follow the one before starts at its true first point;
            // one that the next does not follow ends at its true last point.
            if (!(column - previousColumn == 1.0))
                lineData->append(*first);
            // Low always comes before high, whatever their order in the data. With the origin at
            // pixel 50 and a rising axis, column 10 gets its low at 60.25 and its high at 60.75.
            lineData->append(QCPGraphData(keyAt(column, 0.25), low));
            lineData->append(QCPGraphData(keyAt(column, 0.75), high));
            // The end check must stay first, as the other two read the point at it.
            if (it == end || std::isnan(it->value) || columnOf(it->key) - column != 1.0)
                lineData->append(*last);
        }
        previousColumn = column;
    }
}

// Rounds to the grid and drops a point that lands on the one before it: x = 10.03 is 160.48 steps,
// which becomes 160 steps or 10.0. Breaks pass through unchanged, and the first point after one is
// always kept, since nothing equals NaN.
QVector<QPointF> PrintedGraph::snapped(const QVector<QPointF> &lines)
{
    QVector<QPointF> points;
    points.reserve(lines.size());
    for (const QPointF &p : lines) {
        if (std::isnan(p.x()) || std::isnan(p.y())) {
            points.append(p);
            continue;
        }
        const QPointF q(std::round(p.x() / GridStep) * GridStep, std::round(p.y() / GridStep) * GridStep);
        if (points.isEmpty() || points.back() != q)
            points.append(q);
    }
    return points;
}

// Takes the whole data range through the same getLines and rounding as a drawn line. Empty when an
// axis is gone or there is no data.
QVector<QPointF> PrintedGraph::printedVertices() const
{
    QVector<QPointF> lines;
    if (!mKeyAxis || !mValueAxis || mDataContainer->isEmpty())
        return lines;
    getLines(&lines, QCPDataRange(0, dataCount()));
    return snapped(lines);
}

void PrintedGraph::drawLinePlot(QCPPainter *painter, const QVector<QPointF> &lines) const
{
    QVector<QPointF> points = snapped(lines);
    // Must follow the rounding, because the cover matches its marks to the rounded points by
    // position.
    if (m_cover)
        points = m_cover->visibleStretches(this, points);
    QCPGraph::drawLinePlot(painter, points);
}

} // namespace orvek
