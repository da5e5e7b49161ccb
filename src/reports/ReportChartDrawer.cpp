/*
 * Draws report charts into a page from the application's thread or from a worker. On the
 * application's thread the chart renders straight into the page's painter. On a worker, each piece
 * of chart work goes through runStep(), which queues it on the application's thread and waits;
 * record() captures the drawing there as a QPicture, and play() puts it on the page back on the
 * worker. The drawer and its queued calls share ownership of Shared, which holds the chart and the
 * state of the current step.
 */
#include "reports/ReportChartDrawer.h"

#include "common/AppError.h"
#include "common/StopRequest.h"
#include "reports/ReportChart.h"

#include <QCoreApplication>
#include <QPicture>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <qcustomplot.h>

namespace orvek {

namespace {

// One per thread, so a hand-off on one worker does not serve another. Null makes runStep() throw.
thread_local const StopRequest *handOffStop = nullptr;

// How often a worker waiting for its chart looks at its stop request.
constexpr std::chrono::milliseconds StopPoll(20);
// What one step of the window's thread does: lines of about this many points (a few
// tens of ms even for noisy lines), or this many lines cut to their extents.
constexpr std::size_t StepPoints = 5000;
// Also the number of plottables dropChart() removes per call.
constexpr int OutlinesPerStep = 500;

bool onApplicationThread()
{
    // With no application object there is no other thread to hand over to, so the caller draws
    // directly.
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// `line` cut to its extent: its first and last time with its lowest and highest value,
// which fit the axes as the whole line does.
ReportChartLine OutlineOf(const ReportChartLine &line)
{
    ReportChartLine outline;
    outline.title = line.title;
    outline.color = line.color;
    outline.visible = line.visible;
    if (line.points.empty())
        return outline;
    // NaN stands for "no value yet". Points (0, 5), (1, NaN), (2, 9), (3, 2) give (0, 2) and (3,
    // 9); if every value is NaN, both outline points keep NaN.
    double low = std::numeric_limits<double>::quiet_NaN();
    double high = low;
    for (const ReportPoint &p : line.points) {
        if (std::isnan(p.y))
            continue;
        low = std::isnan(low) ? p.y : std::min(low, p.y);
        high = std::isnan(high) ? p.y : std::max(high, p.y);
    }
    outline.points = {{line.points.front().x, low}, {line.points.back().x, high}};
    return outline;
}

} // namespace

// The chart (made, used and deleted on the application's thread) and the hand-over of one
// recording between the threads.
struct ReportChartDrawer::Shared {
    std::unique_ptr<ReportChart> chart;
    std::mutex mutex;
    std::condition_variable changed;
    // The worker sets Waiting, then the application's thread moves it to Drawing and Done. Only a
    // step still Waiting can become Abandoned. Read and written under the mutex, as is error.
    enum class Step { Waiting, Drawing, Done, Abandoned } step = Step::Done;
    std::optional<QString> error;
};

ReportChartHandOff::ReportChartHandOff(const StopRequest &stop) : m_outer(handOffStop)
{
    // Only the address is kept, so the stop request must outlive this object. The previous one is
    // restored on destruction, which lets hand-offs nest.
    handOffStop = &stop;
}

ReportChartHandOff::~ReportChartHandOff()
{
    handOffStop = m_outer;
}

ReportChartDrawer::ReportChartDrawer(LineDrawing lines) : m_lines(lines), m_shared(std::make_shared<Shared>()) {}

ReportChartDrawer::~ReportChartDrawer()
{
    QCoreApplication *app = QCoreApplication::instance();
    // Here the chart can go with m_shared, as an ordinary member.
    if (onApplicationThread() || !app)
        return;
    // The widget goes on its own thread, after any recording still queued there, its lines
    // a share at a time.
    dropChart(std::move(m_shared));
}

void ReportChartDrawer::dropChart(std::shared_ptr<Shared> shared)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [shared = std::move(shared)]() mutable {
            // A chart of 1200 plottables takes three calls, leaving 700, 200 and 0, and the last
            // deletes the widget. Each call queues the next instead of running it, so the event
            // loop gets its turn in between.
            if (shared->chart && shared->chart->removeLastLines(OutlinesPerStep) > 0)
                dropChart(std::move(shared));
            else
                shared->chart.reset();
        },
        Qt::QueuedConnection);
}

void ReportChartDrawer::draw(QCPPainter &painter, const QRectF &frame,
                             const std::function<void(ReportChart &)> &prepare)
{
    if (onApplicationThread()) {
        ReportChart &chart = localChart();
        chart.clear();
        prepare(chart);
        chart.render(painter, frame);
        return;
    }
    // Read here so that the queued step needs nothing from the page's painter, which stays with
    // the worker.
    const QPainter::RenderHints hints = painter.renderHints();
    QPicture picture;
    runStep([&](ReportChart &chart) {
        chart.clear();
        prepare(chart);
        picture = record(hints, [&](QCPPainter &recorder) { chart.render(recorder, frame); });
    });
    play(painter, picture);
}

void ReportChartDrawer::drawInSteps(QCPPainter &painter, const QRectF &frame, const SteppedChart &stepped)
{
    if (onApplicationThread()) {
        ReportChart &chart = localChart();
        chart.clear();
        stepped.begin(chart);
        for (int line = 0; line < stepped.lineCount; ++line)
            chart.addLine(stepped.line(line), stepped.pen(line));
        stepped.finish(chart);
        chart.render(painter, frame);
        return;
    }
    const QPainter::RenderHints hints = painter.renderHints();
    runStep([&](ReportChart &chart) {
        chart.clear();
        stepped.begin(chart);
    });
    // 1200 lines go in as 0 to 499, 500 to 999 and 1000 to 1199. All outlines must be in before
    // finish() sets the axes, which are not fitted again when the full points arrive.
    for (int first = 0; first < stepped.lineCount; first += OutlinesPerStep) {
        runStep([&](ReportChart &chart) {
            for (int line = first; line < std::min(stepped.lineCount, first + OutlinesPerStep); ++line)
                chart.addLine(OutlineOf(stepped.line(line)), stepped.pen(line));
        });
    }
    QPicture under;
    QPicture over;
    runStep([&](ReportChart &chart) {
        stepped.finish(chart);
        // Recorded before the part over the lines, because this rendering fixes the margins that
        // the others rely on.
        under = record(hints, [&](QCPPainter &recorder) { chart.renderUnderLines(recorder, frame); });
        over = record(hints, [&](QCPPainter &recorder) { chart.renderOverLines(recorder, frame); });
        chart.beginLineSteps();
    });
    // Lines [steps[k], steps[k + 1]) make a step of about StepPoints points.
    std::vector<int> steps{0};
    std::size_t points = 0;
    for (int line = 0; line < stepped.lineCount; ++line) {
        if (points >= StepPoints) {
            steps.push_back(line);
            points = 0;
        }
        points += stepped.line(line).visible ? stepped.line(line).points.size() : 0;
    }
    steps.push_back(stepped.lineCount);
    std::vector<QPicture> lines(steps.size() - 1);
    // Recorded from the last step back, as the line cover needs, but stored by k so that they play
    // first to last and later lines end up on top.
    for (std::size_t k = lines.size(); k-- > 0;) {
        runStep([&](ReportChart &chart) {
            for (int line = steps[k]; line < steps[k + 1]; ++line)
                chart.setLinePoints(line, stepped.line(line).points);
            lines[k] = record(hints, [&](QCPPainter &recorder) {
                chart.renderLines(recorder, frame, steps[k], steps[k + 1]);
            });
            // Emptied again, so the chart holds the full points of one step at a time.
            for (int line = steps[k]; line < steps[k + 1]; ++line)
                chart.setLinePoints(line, {});
        });
    }
    play(painter, under);
    for (const QPicture &picture : lines)
        play(painter, picture);
    play(painter, over);
}


ReportChart &ReportChartDrawer::localChart()
{
    // Made at the first use and kept for later charts, which is why the callers clear it first.
    if (!m_shared->chart)
        m_shared->chart = std::make_unique<ReportChart>(m_lines);
    return *m_shared->chart;
}

QPicture ReportChartDrawer::record(QPainter::RenderHints hints, const std::function<void(QCPPainter &)> &draw)
{
    QPicture picture;
    QCPPainter recorder(&picture);
    recorder.setMode(QCPPainter::pmVectorized);
    // Keeps texts from being drawn as cached pixmaps; the two modes are separate flags and both
    // stay set.
    recorder.setMode(QCPPainter::pmNoCaching);
    recorder.setRenderHints(hints);
    draw(recorder);
    // Ends the recording, so the picture is complete before it is returned.
    recorder.end();
    return picture;
}

void ReportChartDrawer::play(QCPPainter &painter, const QPicture &picture)
{
    // A picture plays scaled from the default resolution to the page's; it was recorded
    // in the page's own units.
    const QPaintDevice *page = painter.device();
    painter.save();
    // With a picture at 96 dpi and a page at 72, playing shrinks by 72/96; scaling by 96/72 first
    // cancels that.
    painter.scale(double(picture.logicalDpiX()) / page->logicalDpiX(),
                  double(picture.logicalDpiY()) / page->logicalDpiY());
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

void ReportChartDrawer::runStep(const std::function<void(ReportChart &)> &step)
{
    if (!handOffStop)
        throw AppError(QStringLiteral("Wykres raportu można narysować tylko w wątku okna."));
    const StopRequest &stop = *handOffStop;
    Shared &shared = *m_shared;
    {
        std::lock_guard lock(shared.mutex);
        shared.step = Shared::Step::Waiting;
        shared.error.reset();
    }
    // The step reads and writes this thread's data while this thread waits for it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [shared = m_shared, lines = m_lines, &step] {
            {
                // Claimed under the mutex, so the step either starts or is abandoned, not both.
                // Once it is Drawing the worker stays until Done, which keeps the step and the
                // locals it refers to alive.
                std::lock_guard lock(shared->mutex);
                if (shared->step != Shared::Step::Waiting)
                    return; // the worker stopped waiting
                shared->step = Shared::Step::Drawing;
            }
            std::optional<QString> error;
            try {
                if (!shared->chart)
                    shared->chart = std::make_unique<ReportChart>(lines);
                // Runs without the mutex, so the worker can go on polling meanwhile.
                step(*shared->chart);
            } catch (const AppError &e) {
                // Carried over as text, since an exception must not escape into Qt's event loop;
                // the worker throws it again as an AppError.
                error = e.message();
            } catch (const std::exception &e) {
                error = QString::fromLocal8Bit(e.what());
            }
            std::lock_guard lock(shared->mutex);
            shared->error = std::move(error);
            shared->step = Shared::Step::Done;
            shared->changed.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock lock(shared.mutex);
    while (shared.step != Shared::Step::Done) {
        // A stop counts only before the step has started; a step already drawing is waited for.
        // The timed wait below lets a stop be noticed without a notification.
        if (shared.step == Shared::Step::Waiting && stop.requested()) {
            shared.step = Shared::Step::Abandoned;
            throw WorkStopped();
        }
        shared.changed.wait_for(lock, StopPoll);
    }
    if (shared.error)
        throw AppError(*shared.error);
}

} // namespace orvek
