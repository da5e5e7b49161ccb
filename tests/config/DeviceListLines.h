/*
 * Supplies the device-list tests with a header and a line that is valid as it stands, so that a
 * test can spoil one field and trace the result to it.
 */
#pragma once

#include <QByteArray>
#include <QList>

namespace orvek::test {

// The device list's header line, the 26 column names.
inline const QByteArray DeviceListHeader =
    "dev_enable;dev_group;dev_name;dev_name_ext;dev_project;dev_stage;dev_ip;dev_port;"
    "dev_protocol;dev_slave_id;dev_function;dev_address;dev_datatype;dev_decimal;"
    "dev_alarm_low;dev_alarm_his;dev_alarm_high;dev_alarm_lowlow;dev_alarm_hishis;"
    "dev_alarm_highhigh;dev_min_val;dev_max_val;dev_val_type;dev_val_unit;dev_val_color;"
    "dev_description";

// A valid device line; `column` (when >= 0) holds `value` instead.
inline QByteArray deviceLine(const QByteArray &name, int column = -1, const QByteArray &value = {})
{
    // The degree sign's bytes stand in a literal of their own because the hex escape would take
    // the following C as one more digit.
    QList<QByteArray> fields = {"1", "HALA", name, "Czujnik " + name, "NULL", "NULL",
                                "192.168.1.10", "502", "TCP", "1", "3", "100", "float", "1",
                                "10.5", "0,5", "30", "-", "-", "40", "0", "50", "temp",
                                "\xC2\xB0" "C", "#FF8000", "opis"};
    // Columns count from zero: 13 replaces the "1" of dev_decimal.
    if (column >= 0)
        fields[column] = value;
    return fields.join(';');
}

} // namespace orvek::test
