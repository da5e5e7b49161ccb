/*
 * Bounded storage for the devices, and the names built from a record.
 */
#include "config/DeviceTable.h"

namespace orvek {

bool DeviceTable::append(DeviceRecord record)
{
    // A full table stays as it was and the record is dropped.
    if (count() >= Capacity)
        return false;
    m_records.push_back(std::move(record));
    return true;
}

QString SensorKey(const DeviceRecord &device)
{
    return device.dev_group + QLatin1Char('_') + device.dev_name;
}

QString DeviceDisplayName(const DeviceRecord &device, bool fullName)
{
    if (!fullName)
        return device.dev_name_ext;
    // "Pump" in group "G1" with name "T2" gives "Pump [G1_T2]".
    return device.dev_name_ext + QStringLiteral(" [") + device.dev_group + QLatin1Char('_')
        + device.dev_name + QLatin1Char(']');
}

} // namespace orvek
