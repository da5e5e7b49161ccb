/*
 * Builds the inputs the history tests feed to a PeriodStore: device records, times and measurement
 * rows with NULL cells. A test fills a device table, resets a store with it and calls fetch, which
 * turns each RowSpec into PeriodRowFields and pushes it through the device's sink. The fields view
 * the texts of their RowSpec without copying them, so the RowSpec has to stay alive and unchanged
 * while they are in use.
 */
#pragma once

#include "common/NaiveDateTime.h"
#include "config/DeviceTable.h"
#include "db/MeasurementRow.h"
#include "history/PeriodStore.h"

#include <QByteArray>
#include <QVariant>
#include <optional>
#include <vector>

namespace orvek::test {

// One period row as a test writes it; texts owned here, NULL as nullopt.
struct RowSpec {
    QDateTime dt;
    std::optional<float> value;
    std::optional<QByteArray> unit, valueType, rssi;
    std::optional<float> exceedI;
    std::optional<QByteArray> alarmI;
    std::optional<float> exceedII;
    std::optional<QByteArray> alarmII, alarm, type;
    std::optional<QByteArray> dtText;

    PeriodRowFields fields() const
    {
        // The return type is spelled out because the two returns differ in type. An empty text
        // stays a value: nullopt alone becomes NULL.
        auto view = [](const std::optional<QByteArray> &text) -> std::optional<QByteArrayView> {
            if (!text)
                return std::nullopt;
            return QByteArrayView(*text);
        };
        PeriodRowFields f;
        f.dt = naiveToSeconds(dt);
        f.dtText = view(dtText);
        f.value = value;
        f.unit = view(unit);
        f.valueType = view(valueType);
        f.rssi = view(rssi);
        f.exceedI = exceedI;
        f.alarmI = view(alarmI);
        f.exceedII = exceedII;
        f.alarmII = view(alarmII);
        f.alarm = view(alarm);
        f.type = view(type);
        return f;
    }
};

inline QDateTime at(int y, int mo, int d, int h, int mi, int s)
{
    return makeNaive(QDate(y, mo, d), QTime(h, mi, s));
}

// A QVariant cell of a _data table as an optional float (invalid variant: NULL).
inline std::optional<float> optionalFloat(const QVariant &v)
{
    return v.isValid() ? std::optional<float>(v.toFloat()) : std::nullopt;
}
inline std::optional<QByteArray> optionalText(const QVariant &v)
{
    return v.isValid() ? std::optional<QByteArray>(v.toString().toUtf8()) : std::nullopt;
}

inline DeviceRecord device(const QString &group, const QString &name, const QString &nameExt, int decimals)
{
    DeviceRecord r;
    r.dev_group = group;
    r.dev_name = name;
    r.dev_name_ext = nameExt;
    r.dev_decimal = decimals;
    return r;
}

// Feeds rows (newest first) to device i as one fetch does.
inline void fetch(PeriodStore &store, int device, const std::vector<RowSpec> &rows)
{
    // The sink gets the row count before the first row. An empty list still calls begin with 0,
    // which leaves the device without rows, whatever it held before.
    auto sink = store.deviceSink(device);
    sink->begin(rows.size());
    for (const RowSpec &row : rows)
        sink->row(row.fields());
}

} // namespace orvek::test
