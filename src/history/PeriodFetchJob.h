#pragma once

#include "common/StopRequest.h"
#include "common/WorkProgress.h"
#include "db/CDataBase.h"
#include "history/PeriodStore.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace orvek {

// What a period fetch on a worker left: a new store with every device filled as far as the
// fetch came (as a fetch that ends in an error leaves it), and each device's chart points.
struct PeriodFetchOutcome {
    std::unique_ptr<PeriodStore> store;
    std::vector<std::vector<PeriodStore::Point>> chartPoints; // per device, oldest first
    std::optional<QString> error; // the error that ended the fetch
    bool stopped = false;         // ended by a stop request
    bool restarted = false;       // the server was lost and the fetch ran again on the next one
    quint64 rowCount = 0;         // rows the store holds
};

// One period fetch for a worker thread: its own connection (the login of `login`), a new
// store, progress that any thread may read (steps: devices; parts: rows of the current
// device, unknown during the scan), and a stop that any thread may request. A stop ends the
// server's statement too (KILL QUERY from another connection, or the link cut when no kill
// can be sent), so the worker ends soon after it; what was read stays. A fetch whose server
// fails (lost, timed out, not synced) starts again once, from scratch, on the next server
// of a Host list (`WorkProgress::restarted`).
class PeriodFetchJob {
public:
    PeriodFetchJob(const CDataBase &login, QString table, const DeviceTable &devices, bool fullName,
                   QDateTime start, QDateTime end, std::size_t memoryBudget);
    // Waits for a stop that is still being sent (only when run() was never called).
    ~PeriodFetchJob();
    PeriodFetchJob(const PeriodFetchJob &) = delete;
    PeriodFetchJob &operator=(const PeriodFetchJob &) = delete;

    // On the worker thread, once. When it returns, the worker's connection is closed and a
    // stop sent meanwhile has been delivered.
    PeriodFetchOutcome run();
    // Any thread, any time; returns at once.
    void requestStop();
    bool stopRequested() const { return m_stop.requested(); }
    const WorkProgress &progress() const { return m_progress; }

private:
    class Observer;
    void killStatement();
    void noteConnection();

    CDataBase m_login; // parameters only, read by the threads that send a stop
    CDataBase m_db;    // the worker's connection
    QString m_table;
    const DeviceTable &m_devices;
    bool m_fullName;
    QDateTime m_start;
    QDateTime m_end;
    std::size_t m_memoryBudget;
    StopRequest m_stop;
    WorkProgress m_progress;
    std::atomic<unsigned long> m_threadId{0}; // the server's id of m_db's connection
    std::mutex m_serverMutex;
    QString m_server; // the Host entry m_db is open on
    // Ends a wait on m_db when the kill cannot be sent (a connection limit, a hung server).
    ConnectionAbortHandle m_abort = std::make_shared<ConnectionAbort>();
    // A stop ends the statement once: the stopping thread and the worker both ask for it, and
    // the later waits for the first to be sent before the worker drops the statement.
    std::once_flag m_killOnce;

    std::mutex m_killMutex; // guards the two below
    std::future<void> m_killer;
    bool m_finished = false;
};

} // namespace orvek
