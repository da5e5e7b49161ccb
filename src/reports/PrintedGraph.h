#pragma once

#include <qcustomplot.h>

#include <vector>

namespace orvek {

class PrintedLineCover;

// A chart line as a printed page needs it. Of each column of the plot one point wide it
// draws the lowest and the highest value (and the true first and last point where the
// line starts, ends or breaks), as a plain QCPGraph samples it; every vertex lies on a
// grid of 1/16 point, and segments that are painted over completely later are left out
// (see PrintedLineCover). The page holds far fewer and shorter numbers than a plain graph
// writes; printed at 300 dpi, it differs from a plain graph's page in a few tenths of a
// percent of its pixels (the vertices moved to the grid).
class PrintedGraph : public QCPGraph {
public:
    static constexpr double GridStep = 1.0 / 16.0;

    // cover: shared by the printed graphs of one plot, or null to draw every stretch.
    PrintedGraph(QCPAxis *keyAxis, QCPAxis *valueAxis, PrintedLineCover *cover);

    // The vertices this graph draws, in the plot's pixels (points on a page); NaN breaks.
    QVector<QPointF> printedVertices() const;

protected:
    void getOptimizedLineData(QVector<QCPGraphData> *lineData, const QCPGraphDataContainer::const_iterator &begin,
                              const QCPGraphDataContainer::const_iterator &end) const override;
    void drawLinePlot(QCPPainter *painter, const QVector<QPointF> &lines) const override;

private:
    static QVector<QPointF> snapped(const QVector<QPointF> &lines);

    PrintedLineCover *m_cover;
};

} // namespace orvek
