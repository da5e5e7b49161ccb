#pragma once

#include "reports/LineDrawing.h"

#include <QRectF>
#include <functional>
#include <memory>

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

    struct Shared;

private:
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
