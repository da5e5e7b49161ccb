#pragma once

#include "config/DeviceTable.h"
#include "db/CDataBase.h"
#include "db/MeasurementQueries.h"
#include "live/LiveViewModel.h"

#include <QStringList>

namespace orvek {

// The SENSOR keys of all devices, in table order.
QStringList SensorKeys(const DeviceTable &devices);

// One refresh pass: reads the newest row of every device of the model (keys[i] belongs to
// device i) with group-wise queries and writes the rows. Does nothing while the connection
// is not open. A failing query throws AppError before any row is touched. Returns the
// number of rows whose content changed.
int RefreshLiveView(CDataBase &db, const QString &table, const QStringList &keys, LiveViewModel &model);

// The two halves of a pass. ReadLiveRows touches no widget or model (any thread): the
// newest row of devices 0..keys.size()-1, formatted; a failing query throws AppError.
// `cache` keeps what the reads learn about the table between passes (see QueryLatestRows).
// ApplyLiveRows writes them into the model in one step and returns the rows changed; a row
// whose reading is older than the one shown (or has none while one is shown) is left out.
// `read`, when given, receives the rows as read (for the period data that follows them).
std::vector<LiveRowValues> ReadLiveRows(CDataBase &db, const QString &table, const QStringList &keys,
                                        const DeviceTable &devices, LatestRowsCache *cache = nullptr,
                                        std::vector<std::optional<MeasurementRow>> *read = nullptr);
int ApplyLiveRows(LiveViewModel &model, const std::vector<LiveRowValues> &rows);

} // namespace orvek
