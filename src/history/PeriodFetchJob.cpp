#include "history/PeriodFetchJob.h"

#include "common/AppError.h"
#include "common/CaughtError.h"
#include "db/QueryKill.h"
#include "history/PeriodFetch.h"
#include "history/StoredRow.h"

namespace orvek {

// Moves the progress and watches for a stop. During the scan the statement is still
// streaming: a stop seen there ends it on the server before the rows are dropped (closing
// a statement reads every row it has left otherwise).
class PeriodFetchJob::Observer final : public FetchObserver {
public:
    explicit Observer(PeriodFetchJob &job) : m_job(job) {}

    void scanRowRead(quint64 rows) override
    {
        if (m_job.m_stop.requested()) {
            m_job.killStatement();
            throw WorkStopped();
        }
        m_job.m_progress.partsDone.store(std::int64_t(rows), std::memory_order_relaxed);
    }
    void scanEstimated(quint64 rows, quint64 estimatedRows) override
    {
        if (estimatedRows > 0)
            m_job.m_progress.estimateParts(std::int64_t(rows), std::int64_t(estimatedRows));
    }
    void scanEnded() override { m_job.m_stop.throwIfRequested(); }
    void deviceStarted(int, quint64 rowCount) override
    {
        m_job.m_stop.throwIfRequested();
        // An automatic reconnect changes the id.
        m_job.noteConnection();
        m_job.m_progress.startParts(std::int64_t(rowCount));
        m_rows = 0;
    }
    void rowRead(int) override
    {
        m_job.m_stop.throwIfRequested();
        m_job.m_progress.partsDone.store(std::int64_t(++m_rows), std::memory_order_relaxed);
    }
    void deviceDone(int device) override
    {
        m_job.m_progress.stepsDone.store(device + 1, std::memory_order_relaxed);
    }

private:
    PeriodFetchJob &m_job;
    std::int64_t m_rows = 0;
};

PeriodFetchJob::PeriodFetchJob(const CDataBase &login, QString table, const DeviceTable &devices, bool fullName,
                               QDateTime start, QDateTime end, std::size_t memoryBudget)
    : m_table(std::move(table)), m_devices(devices), m_fullName(fullName), m_start(std::move(start)),
      m_end(std::move(end)), m_memoryBudget(memoryBudget)
{
    m_login.CopyParameters(login);
    m_db.CopyParameters(login);
    m_db.SetAbort(m_abort);
}

void PeriodFetchJob::noteConnection()
{
    std::lock_guard lock(m_serverMutex);
    m_server = m_db.serverInUse();
    m_threadId.store(ConnectionThreadId(m_db));
}

PeriodFetchJob::~PeriodFetchJob()
{
    std::lock_guard lock(m_killMutex);
    if (m_killer.valid())
        m_killer.wait();
}

void PeriodFetchJob::requestStop()
{
    m_stop.request();
    std::lock_guard lock(m_killMutex);
    if (m_finished || m_killer.valid())
        return;
    m_killer = std::async(std::launch::async, [this] { killStatement(); });
}

void PeriodFetchJob::killStatement()
{
    std::call_once(m_killOnce, [this] {
        QString server;
        unsigned long threadId = 0;
        {
            std::lock_guard lock(m_serverMutex);
            server = m_server;
            threadId = m_threadId.load();
        }
        // Without a kill (no connection left for it, a server that does not answer) the link
        // itself is cut: the worker's wait ends at once and the server ends the statement when
        // it sees the connection gone.
        if (!KillRunningQuery(m_login, server, threadId))
            m_abort->abort();
    });
}

PeriodFetchOutcome PeriodFetchJob::run()
{
    PeriodFetchOutcome outcome;
    outcome.store = std::make_unique<PeriodStore>();
    PeriodStore &store = *outcome.store;
    store.reset(&m_devices, m_fullName);
    m_progress.startSteps(store.deviceCount());
    m_progress.startParts(-1);
    try {
        if (m_db.Connect() != 0)
            throw AppError(QStringLiteral("Brak połączenia z bazą danych.\n") + m_db.lastError());
        noteConnection();
        m_stop.throwIfRequested(); // a stop sent before the id was known
        Observer observer(*this);
        try {
            FetchPeriod(m_db, m_table, store, m_start, m_end, &observer, m_memoryBudget);
        } catch (const AppError &) {
            if (m_stop.requested() || !m_db.FailOver())
                throw;
            // Once, from the start: the rows read so far came from the server that failed.
            outcome.restarted = true;
            m_progress.restarted.store(true);
            noteConnection();
            store.reset(&m_devices, m_fullName);
            m_progress.startSteps(store.deviceCount());
            m_progress.startParts(-1);
            m_stop.throwIfRequested();
            FetchPeriod(m_db, m_table, store, m_start, m_end, &observer, m_memoryBudget);
        }
    } catch (const WorkStopped &) {
        outcome.stopped = true;
    } catch (const AppError &e) {
        outcome.error = e.message();
    } catch (...) {
        outcome.error = CaughtErrorText(std::current_exception());
    }
    // A statement ended by the stop fails: that is the stop, not an error.
    if (outcome.error && m_stop.requested()) {
        outcome.error.reset();
        outcome.stopped = true;
    }
    // A stop being sent is waited for here, so that the job's owner never waits for one.
    std::future<void> killer;
    {
        std::lock_guard lock(m_killMutex);
        m_finished = true;
        killer = std::move(m_killer);
    }
    if (killer.valid())
        killer.wait();
    m_threadId.store(0);
    m_db.Disconnect();
    outcome.chartPoints.resize(std::size_t(store.deviceCount()));
    for (int i = 0; i < store.deviceCount(); ++i) {
        outcome.chartPoints[std::size_t(i)] = store.chartPoints(i);
        outcome.rowCount += store.deviceRows(i).rows.size();
    }
    return outcome;
}

} // namespace orvek
