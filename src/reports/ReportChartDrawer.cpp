#include "reports/ReportChartDrawer.h"

#include "common/AppError.h"
#include "common/StopRequest.h"
#include "reports/ReportChart.h"

#include <QCoreApplication>
#include <QPicture>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <qcustomplot.h>

namespace orvek {

namespace {

thread_local const StopRequest *handOffStop = nullptr;

// How often a worker waiting for its chart looks at its stop request.
constexpr std::chrono::milliseconds StopPoll(20);

bool onApplicationThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

// The chart (made, used and deleted on the application's thread) and the hand-over of one
// recording between the threads.
struct ReportChartDrawer::Shared {
    std::unique_ptr<ReportChart> chart;
    std::mutex mutex;
    std::condition_variable changed;
    enum class Step { Waiting, Drawing, Done, Abandoned } step = Step::Done;
    QPicture picture;
    std::optional<QString> error;
};

ReportChartHandOff::ReportChartHandOff(const StopRequest &stop) : m_outer(handOffStop)
{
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
    if (onApplicationThread() || !app)
        return;
    // The widget goes on its own thread, after any recording still queued there.
    QMetaObject::invokeMethod(app, [shared = std::move(m_shared)] { shared->chart.reset(); }, Qt::QueuedConnection);
}

void ReportChartDrawer::draw(QCPPainter &painter, const QRectF &frame,
                             const std::function<void(ReportChart &)> &prepare)
{
    Shared &shared = *m_shared;
    if (onApplicationThread()) {
        if (!shared.chart)
            shared.chart = std::make_unique<ReportChart>(m_lines);
        shared.chart->clear();
        prepare(*shared.chart);
        shared.chart->render(painter, frame);
        return;
    }
    if (!handOffStop)
        throw AppError(QStringLiteral("Wykres raportu można narysować tylko w wątku okna."));
    const StopRequest &stop = *handOffStop;
    const QPainter::RenderHints hints = painter.renderHints();
    {
        std::lock_guard lock(shared.mutex);
        shared.step = Shared::Step::Waiting;
        shared.picture = QPicture();
        shared.error.reset();
    }
    // The recording reads prepare's data while this thread waits for it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [shared = m_shared, lines = m_lines, frame, hints, &prepare] {
            {
                std::lock_guard lock(shared->mutex);
                if (shared->step != Shared::Step::Waiting)
                    return; // the worker stopped waiting
                shared->step = Shared::Step::Drawing;
            }
            QPicture picture;
            std::optional<QString> error;
            try {
                if (!shared->chart)
                    shared->chart = std::make_unique<ReportChart>(lines);
                shared->chart->clear();
                prepare(*shared->chart);
                QCPPainter recorder(&picture);
                recorder.setMode(QCPPainter::pmVectorized);
                recorder.setMode(QCPPainter::pmNoCaching);
                recorder.setRenderHints(hints);
                shared->chart->render(recorder, frame);
            } catch (const AppError &e) {
                error = e.message();
            } catch (const std::exception &e) {
                error = QString::fromLocal8Bit(e.what());
            }
            std::lock_guard lock(shared->mutex);
            shared->picture = std::move(picture);
            shared->error = std::move(error);
            shared->step = Shared::Step::Done;
            shared->changed.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock lock(shared.mutex);
    while (shared.step != Shared::Step::Done) {
        if (shared.step == Shared::Step::Waiting && stop.requested()) {
            shared.step = Shared::Step::Abandoned;
            throw WorkStopped();
        }
        shared.changed.wait_for(lock, StopPoll);
    }
    if (shared.error)
        throw AppError(*shared.error);
    const QPicture picture = shared.picture;
    lock.unlock();
    // A picture plays scaled from the default resolution to the page's; it was recorded
    // in the page's own units.
    const QPaintDevice *page = painter.device();
    painter.save();
    painter.scale(double(picture.logicalDpiX()) / page->logicalDpiX(),
                  double(picture.logicalDpiY()) / page->logicalDpiY());
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

} // namespace orvek
