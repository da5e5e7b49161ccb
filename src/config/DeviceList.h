#pragma once

#include "config/DeviceTable.h"

#include <QString>

namespace orvek {

// Reads the device list file into `table` (cleared first). True when the line count
// (2..9998) and the 26 header names are valid, even if no device line was accepted.
bool LoadDeviceList(const QString &path, bool activeOnly, DeviceTable &table);

} // namespace orvek
