#pragma once

#include <QPointF>
#include <QVector>
#include <unordered_map>
#include <vector>

class QCustomPlot;

namespace orvek {

class PrintedGraph;

// Which stretches of the printed lines of one plot are painted over completely by lines
// drawn after them (a chart of many lines buries most of the first ones). A stretch counts
// as buried when every page pixel at 300 dpi that its stroke (caps included) touches lies
// wholly inside the strokes of later lines, so leaving it out changes no pixel. Found once
// per rendering, on a bitmap of the plot area.
class PrintedLineCover {
public:
    // Forgets what was found (call before each rendering).
    void reset();

    // points (the graph's printed vertices) with a NaN break in place of every buried
    // segment.
    QVector<QPointF> visibleStretches(const PrintedGraph *graph, const QVector<QPointF> &points);

private:
    void find(QCustomPlot &plot);

    bool m_found = false;
    std::unordered_map<const PrintedGraph *, std::vector<bool>> m_buried; // per segment
};

} // namespace orvek
