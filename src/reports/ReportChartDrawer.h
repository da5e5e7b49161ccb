#pragma once

#include "reports/LineDrawing.h"
#include "reports/ReportSnapshot.h"

#include <QPainter>
#include <QPen>
#include <QPicture>

#include <QRectF>
#include <functional>
#include <memory>
#include <vector>

class QCPPainter;

namespace orvek {

class ReportChart;
class StopRequest;

// Draws the charts of one report document. A chart is a widget, so it lives on the
// application's thread: called there, it draws straight into the page; called on a worker
// (inside a ReportChartHandOff), each chart is recorded there and played into the page on
// the worker, which meanwhile waits.
class ReportChartDrawer {
public:
    explicit ReportChartDrawer(LineDrawing lines);
    ~ReportChartDrawer();
    ReportChartDrawer(const ReportChartDrawer &) = delete;
    ReportChartDrawer &operator=(const ReportChartDrawer &) = delete;

    // prepare() gets the chart back at its defaults and sets it up; the chart is then drawn
    // into frame (points) of the page. On a worker, a stop seen while waiting throws
    // WorkStopped.
    void draw(QCPPainter &painter, const QRectF &frame, const std::function<void(ReportChart &)> &prepare);

    // A chart of many lines. Drawn by a worker, it is recorded in steps of the window's
    // thread, each short: the chart's lines cut to their extents (first and last point,
    // lowest and highest value: the same axes and legend) a share at a time, what lies
    // under the lines and over them, then the lines a few at a time, the last ones first.
    struct SteppedChart {
        std::function<void(ReportChart &)> begin;  // before the lines are added
        std::function<void(ReportChart &)> finish; // after: the axes
        int lineCount = 0;
        std::function<const ReportChartLine &(int line)> line;
        std::function<QPen(int line)> pen;
    };
    void drawInSteps(QCPPainter &painter, const QRectF &frame, const SteppedChart &chart);

    struct Shared;

private:
    ReportChart &localChart();
    static void dropChart(std::shared_ptr<Shared> shared);
    static QPicture record(QPainter::RenderHints hints, const std::function<void(QCPPainter &)> &draw);
    static void play(QCPPainter &painter, const QPicture &picture);
    // Runs step on the window's thread and waits for it; a stop seen before it starts
    // throws WorkStopped.
    void runStep(const std::function<void(ReportChart &)> &step);

    LineDrawing m_lines;
    std::shared_ptr<Shared> m_shared;
};

// While one exists on a worker thread, the report charts drawn on that thread are handed to
// the application's thread; `stop` ends a wait for it.
class ReportChartHandOff {
public:
    explicit ReportChartHandOff(const StopRequest &stop);
    ~ReportChartHandOff();
    ReportChartHandOff(const ReportChartHandOff &) = delete;
    ReportChartHandOff &operator=(const ReportChartHandOff &) = delete;

private:
    const StopRequest *m_outer;
};

} // namespace orvek
