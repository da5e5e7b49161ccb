#pragma once

#include "reports/CoverBitmap.h"

#include <QPointF>
#include <QVector>
#include <unordered_map>
#include <vector>

class QCustomPlot;

namespace orvek {

class PrintedGraph;

// Which segments of the printed lines of one plot are painted over completely, by lines
// drawn after them or by later segments of their own line (a chart of many lines buries
// most of the first ones, and a noisy line much of itself). A segment counts as buried when
// what its stroke can reach on a 300 dpi page, caps included where a drawn stretch ends on
// it, lies inside those strokes; leaving it out then changes next to no pixel. Found once
// per rendering, on a bitmap of the plot area, for plots of two lines or more.
class PrintedLineCover {
public:
    // Forgets what was found (call before each rendering).
    void reset();
    // A plot's lines drawn over several renderings, each of some of the lines, the last
    // ones first: what the later renderings painted carries over to the earlier ones, and
    // the lines count as many (lineCount) even where one rendering draws one of them.
    void beginSteps(int lineCount);
    void nextStep();

    // points (the graph's printed vertices) with a NaN break in place of every buried
    // segment.
    QVector<QPointF> visibleStretches(const PrintedGraph *graph, const QVector<QPointF> &points);

private:
    void find(QCustomPlot &plot);

    bool m_found = false;
    bool m_steps = false;
    int m_stepLineCount = 0;
    CoverBitmap m_covered; // carried from step to step
    std::unordered_map<const PrintedGraph *, std::vector<bool>> m_buried; // per segment
};

} // namespace orvek
