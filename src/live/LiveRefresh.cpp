/*
 * Reads the newest measurement of each device and carries it into the live model. Reading and
 * formatting are kept apart from applying, so the query can run on another thread while the model
 * changes in one place. Keys, rows and devices are matched by index alone, so their order must
 * agree.
 */
#include "live/LiveRefresh.h"

#include "db/MeasurementQueries.h"
#include "live/LiveRowFormat.h"

namespace orvek {

QStringList SensorKeys(const DeviceTable &devices)
{
    QStringList keys;
    keys.reserve(devices.count());
    for (const DeviceRecord &device : devices.records())
        keys.append(SensorKey(device));
    return keys;
}

std::vector<LiveRowValues> ReadLiveRows(CDataBase &db, const QString &table, const QStringList &keys,
                                        const DeviceTable &devices, LatestRowsCache *cache,
                                        std::vector<std::optional<MeasurementRow>> *read)
{
    // The shorter of the two lists sets the limit, so no key or device is indexed past its end.
    const int n = std::min(devices.count(), int(keys.size()));
    std::vector<std::optional<MeasurementRow>> rows = QueryLatestRows(db, table, keys.mid(0, n), cache);
    std::vector<LiveRowValues> values;
    values.reserve(std::size_t(n));
    for (int i = 0; i < n && i < int(rows.size()); ++i)
        values.push_back(LiveRowFromMeasurement(devices.at(i), rows[std::size_t(i)]));
    // Moved out only after the loop, which still reads these rows.
    if (read)
        *read = std::move(rows);
    return values;
}

int ApplyLiveRows(LiveViewModel &model, const std::vector<LiveRowValues> &rows)
{
    const int n = std::min(model.liveRowCount(), int(rows.size()));
    int changed = 0;
    for (int i = 0; i < n; ++i) {
        // A server that lags behind (a node back from a pause) never takes a newer reading
        // off the screen.
        const std::optional<qint64> shown = model.values(i).readingSeconds;
        const std::optional<qint64> read = rows[std::size_t(i)].readingSeconds;
        // With 100 shown, a reading of 90 or none is skipped; another 100 still goes through, so
        // other changed values of the row arrive.
        if (shown && (!read || *read < *shown))
            continue;
        if (model.setValues(i, rows[std::size_t(i)]))
            ++changed;
    }
    return changed;
}

int RefreshLiveView(CDataBase &db, const QString &table, const QStringList &keys, LiveViewModel &model)
{
    if (!db.connected())
        return 0;
    const int n = std::min(model.liveRowCount(), int(keys.size()));
    return ApplyLiveRows(model, ReadLiveRows(db, table, keys.mid(0, n), model.devices()));
}

} // namespace orvek
