/*
 * Runs live passes on a connection of its own and hands back rows or an error text instead of
 * throwing. A pass connects or reconnects, reads, and on a server failure moves along the host
 * list. Other threads touch only the abort handle and m_server, a copy of the server name guarded
 * by a mutex.
 */
#include "live/LivePassWorker.h"

#include "common/AppError.h"
#include "common/CaughtError.h"
#include "db/HostAddress.h"
#include "live/LiveRefresh.h"

namespace orvek {

// The device table is kept by reference and must outlive the worker.
LivePassWorker::LivePassWorker(const CDataBase &login, QString table, QStringList keys,
                               const DeviceTable &devices, unsigned int timeoutSeconds)
    : m_table(std::move(table)), m_keys(std::move(keys)), m_devices(devices)
{
    m_db.CopyParameters(login);
    m_db.SetTimeouts(timeoutSeconds, timeoutSeconds);
    m_db.SetAbort(m_abort);
}

QString LivePassWorker::server() const
{
    std::lock_guard lock(m_serverMutex);
    return m_server;
}

void LivePassWorker::noteServer()
{
    // server() reads this copy, so it never touches the connection a running pass is using.
    std::lock_guard lock(m_serverMutex);
    m_server = m_db.serverInUse();
}

LivePassResult LivePassWorker::run(bool keepRead)
{
    LivePassResult result;
    try {
        const int opened = m_db.connected() ? m_db.ReconnectIfLost() : m_db.Connect();
        noteServer();
        if (opened != 0)
            throw AppError(QStringLiteral("Brak połączenia z bazą danych.\n") + m_db.lastError());
        const int servers = int(SplitHostList(m_db.host()).size());
        for (int attempt = 0;; ++attempt) {
            try {
                result.rows = ReadLiveRows(m_db, m_table, m_keys, m_devices, &m_latestRows,
                                           keepRead ? &result.read : nullptr);
                break;
            } catch (const AppError &) {
                // A server that fails as a server gives way to the next of the list; an
                // error of the request itself (no such table) stays.
                if (attempt + 1 >= servers || m_abort->aborted() || !m_db.FailOver())
                    throw;
                noteServer();
            }
        }
    } catch (const AppError &e) {
        result.error = e.message();
    } catch (...) {
        result.error = CaughtErrorText(std::current_exception());
    }
    noteServer();
    result.server = m_db.serverInUse();
    // An error with empty text still means failure, so it gets words to show.
    if (result.error && result.error->isEmpty())
        result.error = QStringLiteral("Błąd odczytu bazy danych");
    return result;
}

} // namespace orvek
