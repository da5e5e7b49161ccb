#pragma once

#include "config/DeviceTable.h"
#include "db/CDataBase.h"
#include "db/ConnectionAbort.h"
#include "db/MeasurementQueries.h"
#include "live/LiveViewModel.h"

#include <QStringList>
#include <mutex>
#include <optional>
#include <vector>

namespace orvek {

// What one live pass read: every row's values, or the error that ended the pass.
struct LivePassResult {
    std::vector<LiveRowValues> rows;
    std::vector<std::optional<MeasurementRow>> read; // the rows as read, by device, when asked for
    std::optional<QString> error;
    QString server; // the Host entry the pass read from; empty when no server answered
};

// Reads live passes on its own connection; used by one thread at a time (the updater's
// worker thread). The connection opens at the first pass and again after it was lost (with
// a list of servers, the next server that passes the health check). A pass whose server
// fails (lost, timed out, not synced) runs again at once on the next server, each server
// once. The connection waits at most `timeoutSeconds` for a server to accept or answer;
// abort() (any thread) ends a pass that waits.
class LivePassWorker {
public:
    LivePassWorker(const CDataBase &login, QString table, QStringList keys, const DeviceTable &devices,
                   unsigned int timeoutSeconds = 10);

    // keepRead: the result also holds the rows as read (LivePassResult::read).
    LivePassResult run(bool keepRead = false);
    // Any thread: ends the pass's wait on the server; the worker is not used again.
    void abort() { m_abort->abort(); }
    // Any thread: the Host entry the connection is open on (empty when none).
    QString server() const;

private:
    void noteServer();

    CDataBase m_db;
    ConnectionAbortHandle m_abort = std::make_shared<ConnectionAbort>();
    LatestRowsCache m_latestRows;
    QString m_table;
    QStringList m_keys;
    const DeviceTable &m_devices;
    mutable std::mutex m_serverMutex;
    QString m_server;
};

} // namespace orvek
