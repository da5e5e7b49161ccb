#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

namespace orvek {

// One finding about a device list line; `line` counts from 1 (the header).
struct DeviceListFinding {
    qsizetype line = 0;
    QString reason;
};

// What LoadDeviceList does with a file, said in words for administrators.
struct DeviceListCheck {
    std::optional<QString> rejected;          // why the whole list is refused
    std::vector<DeviceListFinding> skipped;   // invalid device lines
    std::vector<DeviceListFinding> duplicates; // accepted lines repeating an earlier key
    int accepted = 0;
    int inactive = 0; // skipped because dev_enable is not "1" (ActiveOnly)
};

// Checks the file's bytes with the loader's rules (same lines accepted, same order).
DeviceListCheck checkDeviceList(QByteArrayView bytes, bool activeOnly);

} // namespace orvek
