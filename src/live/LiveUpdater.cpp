#include "live/LiveUpdater.h"

#include "common/CaughtError.h"
#include "live/LiveErrorBox.h"
#include "live/LivePassWorker.h"
#include "live/LiveRefresh.h"
#include "live/LiveView.h"

namespace orvek {

LiveUpdater::LiveUpdater(CDataBase &db, QString table, const DeviceTable &devices, LiveView &view,
                         LiveErrorBox *errorBox, QObject *parent)
    : QObject(parent), m_db(db), m_table(std::move(table)), m_keys(SensorKeys(devices)), m_devices(devices),
      m_view(view), m_errorBox(errorBox)
{
    m_timer.setObjectName(QStringLiteral("TimerUpdate"));
    connect(&m_timer, &QTimer::timeout, this, &LiveUpdater::refresh);
    m_thread.setObjectName(QStringLiteral("LiveRefresh"));
    m_threadContext = new QObject;
    m_threadContext->moveToThread(&m_thread);
    m_thread.start();
}

LiveUpdater::~LiveUpdater()
{
    shutDown();
    delete m_threadContext; // its thread has ended
}

void LiveUpdater::shutDown()
{
    m_timer.stop();
    m_thread.quit();
    m_thread.wait();
    m_worker.reset(); // closes the worker's connection
}

void LiveUpdater::start(int intervalMs)
{
    if (intervalMs <= 0) {
        m_timer.stop();
        return;
    }
    m_timer.start(intervalMs);
}

void LiveUpdater::stop()
{
    m_timer.stop();
}

bool LiveUpdater::refresh()
{
    if (m_running || !m_db.connected() || m_thread.isFinished())
        return false;
    m_running = true;
    const int rowCount = std::min(m_view.model().liveRowCount(), int(m_keys.size()));
    if (!m_worker)
        m_worker = std::make_unique<LivePassWorker>(m_db, m_table, m_keys.mid(0, rowCount), m_devices);
    LivePassWorker *worker = m_worker.get();
    QMetaObject::invokeMethod(m_threadContext, [this, worker, keepRead = m_rowsWanted] {
        LivePassResult result = worker->run(keepRead);
        QMetaObject::invokeMethod(this, [this, result = std::move(result)] { passDone(result); },
                                  Qt::QueuedConnection);
    }, Qt::QueuedConnection);
    return true;
}

void LiveUpdater::passDone(const LivePassResult &result)
{
    emit serverInUse(result.server);
    if (!result.error) {
        const int changed = ApplyLiveRows(m_view.model(), result.rows);
        if (m_errorBox && m_errorBox->isOpen())
            m_errorBox->close();
        m_running = false;
        if (m_rowsWanted)
            emit rowsRead(result.read);
        emit refreshed(changed);
        emit passEnded();
        return;
    }
    // The box may run a nested event loop: the pass counts as ended before it opens, so
    // the timer's passes go on while it is open.
    m_running = false;
    try {
        if (m_errorBox && !m_errorBox->isOpen())
            m_errorBox->show(*result.error);
    } catch (...) {
        // Not thrown on through the event loop; the status line still shows the pass's error.
        qCritical("live view: the error box could not be shown: %s",
                  qPrintable(CaughtErrorText(std::current_exception())));
    }
    emit failed(*result.error);
    emit passEnded();
}

} // namespace orvek
