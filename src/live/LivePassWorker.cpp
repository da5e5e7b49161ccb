#include "live/LivePassWorker.h"

#include "common/AppError.h"
#include "common/CaughtError.h"
#include "live/LiveRefresh.h"

namespace orvek {

LivePassWorker::LivePassWorker(const CDataBase &login, QString table, QStringList keys,
                               const DeviceTable &devices)
    : m_table(std::move(table)), m_keys(std::move(keys)), m_devices(devices)
{
    m_db.CopyParameters(login);
}

LivePassResult LivePassWorker::run(bool keepRead)
{
    LivePassResult result;
    try {
        const int opened = m_db.connected() ? m_db.ReconnectIfLost() : m_db.Connect();
        result.server = m_db.serverInUse();
        if (opened != 0)
            throw AppError(QStringLiteral("Brak połączenia z bazą danych."));
        result.rows = ReadLiveRows(m_db, m_table, m_keys, m_devices, &m_latestRows, keepRead ? &result.read : nullptr);
    } catch (const AppError &e) {
        result.error = e.message();
    } catch (...) {
        result.error = CaughtErrorText(std::current_exception());
    }
    if (result.error && result.error->isEmpty())
        result.error = QStringLiteral("Błąd odczytu bazy danych");
    return result;
}

} // namespace orvek
