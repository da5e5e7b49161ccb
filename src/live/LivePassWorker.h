#pragma once

#include "config/DeviceTable.h"
#include "db/CDataBase.h"
#include "db/MeasurementQueries.h"
#include "live/LiveViewModel.h"

#include <QStringList>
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
// a list of servers, from the first server down the list).
class LivePassWorker {
public:
    LivePassWorker(const CDataBase &login, QString table, QStringList keys, const DeviceTable &devices);

    // keepRead: the result also holds the rows as read (LivePassResult::read).
    LivePassResult run(bool keepRead = false);

private:
    CDataBase m_db;
    LatestRowsCache m_latestRows;
    QString m_table;
    QStringList m_keys;
    const DeviceTable &m_devices;
};

} // namespace orvek
