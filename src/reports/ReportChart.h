#pragma once

#include "reports/LineDrawing.h"
#include "reports/PrintedLineCover.h"
#include "reports/ReportSnapshot.h"

#include <QPen>
#include <QRectF>
#include <memory>
#include <vector>

class QCustomPlot;
class QCPPainter;
class QCPGraph;

namespace orvek {

// The chart of a report page: lines over a naive date-time axis, drawn as vector
// graphics into the page. Needs a QApplication.
class ReportChart {
public:
    explicit ReportChart(LineDrawing lines = LineDrawing::Printed);
    ~ReportChart();
    ReportChart(const ReportChart &) = delete;
    ReportChart &operator=(const ReportChart &) = delete;

    // Back to the defaults: no lines, no titles, automatic axes, no legend.
    void clear();

    void addLine(const ReportChartLine &line, const QPen &pen);
    // A horizontal line at y from x0 to x1 (naive seconds).
    void addHorizontalLine(double x0, double x1, double y, const QPen &pen);
    // An empty line (a limit that is not set).
    void addEmptyLine(const QPen &pen);

    void setLeftTitle(const QString &title);
    // A legend of line titles right of the plot, as many as fit in the given height.
    void setLegendShown(bool shown, double height = 0);

    // Both axes fitted to the shown lines, ending exactly at the data. fallbackX0..X1
    // is the bottom range used when no shown line has a point.
    void fitAxes(double fallbackX0, double fallbackX1);
    // A fixed left range; equal ends are widened by one unit each way, since an axis
    // needs a span.
    void setLeftRange(double lower, double upper);

    // Draws the chart into frame (points) of the page.
    void render(QCPPainter &painter, const QRectF &frame);

    // The chart drawn in parts: what lies under the lines (background, grid), some of the
    // lines, what lies over them (axes, legend); drawn one after another they make the
    // chart. Lines are drawn in steps, the last ones first (see PrintedLineCover); each
    // step draws lines [first, last) of those added with addLine, in order. Once the steps
    // begin, a line shows only in its step (until clear()).
    void renderUnderLines(QCPPainter &painter, const QRectF &frame);
    void beginLineSteps();
    void renderLines(QCPPainter &painter, const QRectF &frame, int first, int last);
    void renderOverLines(QCPPainter &painter, const QRectF &frame);
    // Removes up to `count` of the lines and other plottables, the last first; returns
    // how many are left (deleting a chart of thousands of lines at once takes long).
    int removeLastLines(int count);
    // The points of line i (added with addLine) replaced.
    void setLinePoints(int line, const std::vector<ReportPoint> &points);

private:
    int legendRoom() const;
    enum class Layers { All, UnderLines, Lines, OverLines };
    void renderLayers(QCPPainter &painter, const QRectF &frame, Layers layers);

    std::unique_ptr<QCustomPlot> m_plot;
    LineDrawing m_lines;
    PrintedLineCover m_cover;
    double m_legendHeight = 0;
    std::vector<QCPGraph *> m_addedLines; // by addLine, in order
    std::vector<bool> m_stepShown;         // their visibility while drawn in steps
};

// x of a naive date-time, in the seconds the chart uses.
double ChartSeconds(const QDateTime &naive);

} // namespace orvek
