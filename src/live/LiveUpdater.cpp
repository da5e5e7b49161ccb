#include "live/LiveUpdater.h"

#include "common/CaughtError.h"
#include "db/ServerSetAside.h"
#include "live/LiveErrorBox.h"
#include "live/LivePassWorker.h"
#include "live/LiveRefresh.h"
#include "live/LiveView.h"

#include <QThread>

namespace orvek {

namespace {

constexpr int DefaultIntervalMs = 5000;

int intervalOrDefault(int intervalMs)
{
    return intervalMs > 0 ? intervalMs : DefaultIntervalMs;
}

} // namespace

// One worker thread with its worker; a lane whose pass passed its deadline is abandoned
// and ends when that pass returns.
struct LiveUpdater::Lane {
    QThread thread;
    QObject *context = nullptr; // lives on thread: passes are posted to it
    std::shared_ptr<LivePassWorker> worker;
    bool busy = false;

    Lane()
    {
        thread.setObjectName(QStringLiteral("LiveRefresh"));
        context = new QObject;
        context->moveToThread(&thread);
        thread.start();
    }
    ~Lane()
    {
        if (worker)
            worker->abort();
        thread.quit();
        thread.wait();
        delete context;
        worker.reset(); // closes the connection
    }
};

LiveUpdater::LiveUpdater(CDataBase &db, QString table, const DeviceTable &devices, LiveView &view,
                         LiveErrorBox *errorBox, QObject *parent)
    : QObject(parent), m_db(db), m_table(std::move(table)), m_keys(SensorKeys(devices)), m_devices(devices),
      m_view(view), m_errorBox(errorBox)
{
    m_timer.setObjectName(QStringLiteral("TimerUpdate"));
    connect(&m_timer, &QTimer::timeout, this, &LiveUpdater::refresh);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &LiveUpdater::passOverdue);
    m_sinceGoodPass.start();
}

LiveUpdater::~LiveUpdater()
{
    shutDown();
}

void LiveUpdater::shutDown()
{
    m_shutDown = true;
    m_timer.stop();
    m_deadline.stop();
    m_lane.reset();
    m_abandoned.clear();
    m_running = false;
}

void LiveUpdater::start(int intervalMs)
{
    m_intervalMs = std::max(intervalMs, 0);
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

int LiveUpdater::passDeadlineMs() const
{
    return std::clamp(2 * intervalOrDefault(m_intervalMs), 5000, 60000);
}

bool LiveUpdater::refresh()
{
    if (m_running || m_shutDown || !m_db.connected())
        return false;
    dropFinishedLanes();
    if (!m_lane)
        m_lane = std::make_unique<Lane>();
    Lane *lane = m_lane.get();
    if (!lane->worker) {
        const int rowCount = std::min(m_view.model().liveRowCount(), int(m_keys.size()));
        // A server that does not accept or answer within the refresh interval counts as
        // failed, so the pass can still try the next server before its deadline.
        const unsigned int timeoutSeconds = unsigned(std::clamp(intervalOrDefault(m_intervalMs) / 1000, 2, 30));
        lane->worker = std::make_shared<LivePassWorker>(m_db, m_table, m_keys.mid(0, rowCount), m_devices,
                                                        timeoutSeconds);
    }
    m_running = true;
    lane->busy = true;
    const quint64 pass = ++m_pass;
    std::shared_ptr<LivePassWorker> worker = lane->worker;
    QMetaObject::invokeMethod(lane->context, [this, lane, pass, worker, keepRead = m_rowsWanted] {
        LivePassResult result = worker->run(keepRead);
        QMetaObject::invokeMethod(this, [this, lane, pass, result = std::move(result)] { passDone(lane, pass, result); },
                                  Qt::QueuedConnection);
    }, Qt::QueuedConnection);
    m_deadline.start(passDeadlineMs());
    return true;
}

void LiveUpdater::dropFinishedLanes()
{
    std::erase_if(m_abandoned, [](const std::unique_ptr<Lane> &lane) { return !lane->busy; });
}

void LiveUpdater::abandonLane()
{
    if (!m_lane)
        return;
    const QString server = m_lane->worker ? m_lane->worker->server() : QString();
    if (m_db.hasServerList() && !server.isEmpty())
        ServerSetAside::setAside(server);
    if (m_lane->worker)
        m_lane->worker->abort();
    m_abandoned.push_back(std::move(m_lane));
}

void LiveUpdater::passOverdue()
{
    if (!m_running)
        return;
    LivePassResult overdue;
    overdue.error = QStringLiteral("Serwer bazy danych nie odpowiada (brak odpowiedzi w ciągu %1 s).")
                        .arg(passDeadlineMs() / 1000);
    abandonLane();
    passDone(nullptr, m_pass, overdue);
    // The next server of the list is tried at once, not a refresh interval later.
    if (m_db.hasServerList())
        refresh();
}

void LiveUpdater::passDone(Lane *lane, quint64 pass, const LivePassResult &result)
{
    if (m_shutDown)
        return; // the lanes are gone
    if (lane)
        lane->busy = false;
    if (pass != m_pass || !m_running) {
        // A pass given up at its deadline: its result is old news.
        dropFinishedLanes();
        return;
    }
    m_deadline.stop();
    emit serverInUse(result.server);
    if (!result.error) {
        const int changed = ApplyLiveRows(m_view.model(), result.rows);
        m_view.model().setNotCurrent(std::nullopt);
        m_sinceGoodPass.start();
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
    m_view.model().setNotCurrent(secondsSinceGoodPass());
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
