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

int RefreshLiveView(CDataBase &db, const QString &table, const QStringList &keys, LiveViewModel &model)
{
    if (!db.connected())
        return 0;
    const int n = std::min(model.liveRowCount(), int(keys.size()));
    const std::vector<std::optional<MeasurementRow>> rows = QueryLatestRows(db, table, keys.mid(0, n));
    int changed = 0;
    for (int i = 0; i < n && i < int(rows.size()); ++i) {
        if (model.setValues(i, LiveRowFromMeasurement(model.devices().at(i), rows[std::size_t(i)])))
            ++changed;
    }
    return changed;
}

} // namespace orvek
