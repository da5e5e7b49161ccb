#pragma once

#include "reports/LineDrawing.h"
#include "reports/ReportSnapshot.h"

#include <QPainter>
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
    // thread, each short: what lies under the lines and over them (from lines that fix
    // only the axes and the legend), then a few lines at a time, the last ones first.
    struct SteppedChart {
        std::function<void(ReportChart &)> prepareWhole;   // every line with its points
        std::function<void(ReportChart &)> prepareOutline; // the same axes and legend
        int lineCount = 0;                                  // lines added by both
        std::function<const std::vector<ReportPoint> &(int line)> points;
    };
    void drawInSteps(QCPPainter &painter, const QRectF &frame, const SteppedChart &chart);

    struct Shared;

private:
    ReportChart &localChart();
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
