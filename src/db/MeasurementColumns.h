#pragma once

#include <QStringList>

namespace orvek {

// The measurement columns, found by name in a result (any order, other columns ignored).
enum class MeasurementColumn { DT, SENSOR, VALUE, UNIT, VALUETYPE, RSSI, EXCEEDI, ALARMI, EXCEEDII,
                               ALARMII, ALARM, TYPE };
inline constexpr int MeasurementColumnCount = 12;
// Their names, in that order.
inline constexpr const char *MeasurementColumnNames[MeasurementColumnCount] = {
    "DT", "SENSOR", "VALUE", "UNIT", "VALUETYPE", "RSSI", "EXCEEDI", "ALARMI", "EXCEEDII",
    "ALARMII", "ALARM", "TYPE"};

// The measurement columns that `names` lacks (letter case aside), in column order. A table
// must have every one: a result without one throws, and orvek-report --check says so.
QStringList MissingMeasurementColumns(const QStringList &names);
// "W tabeli pomiarów brakuje kolumny ALARM."
QString MissingColumnsMessage(const QStringList &missing);

} // namespace orvek
