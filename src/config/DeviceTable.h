#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <vector>

namespace orvek {

// Stored for a limit written as "-": the float nearest to 4.29497e9 (bits 0x4F800005).
inline constexpr float ValueNotSet = 4294969856.0f;
inline bool isLimitSet(float limit) { return limit != ValueNotSet; }

// One accepted line of the device list.
struct DeviceRecord {
    QString dev_name;
    QString dev_name_ext;
    QString dev_group;
    QString dev_val_unit;
    QString dev_val_type;
    std::int32_t dev_decimal = 0;
    float dev_alarm_low = ValueNotSet;
    float dev_alarm_high = ValueNotSet;
    float dev_alarm_his = ValueNotSet;
    float dev_alarm_lowlow = ValueNotSet;
    float dev_alarm_highhigh = ValueNotSet;
    float dev_alarm_hishis = ValueNotSet;
    std::uint32_t dev_val_color = 0; // red in the lowest byte, then green, then blue
    QString dev_project;
    QString dev_stage;
    float dev_min_val = ValueNotSet;
    float dev_max_val = ValueNotSet;
    QString dev_description;
};

// The devices of the list in file order; an entry's index is the device index everywhere.
class DeviceTable {
public:
    static constexpr int Capacity = 9999;

    int count() const { return int(m_records.size()); }
    const DeviceRecord &at(int i) const { return m_records[std::size_t(i)]; }
    const std::vector<DeviceRecord> &records() const { return m_records; }

    void clear() { m_records.clear(); }
    bool append(DeviceRecord record); // false when full

private:
    std::vector<DeviceRecord> m_records;
};

// dev_group + "_" + dev_name: the SENSOR value of the device's rows.
QString SensorKey(const DeviceRecord &device);

// dev_name_ext, plus " [group_name]" when fullName is set.
QString DeviceDisplayName(const DeviceRecord &device, bool fullName);

} // namespace orvek
