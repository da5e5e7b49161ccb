#pragma once

#include "config/DeviceTable.h"

#include <QByteArrayView>
#include <QString>

namespace orvek {

// Reads the device list file into `table` (cleared first). True when the line count
// (2..9998) and the 26 header names are valid, even if no device line was accepted.
// A file that exists but cannot be read gives false.
bool LoadDeviceList(const QString &path, bool activeOnly, DeviceTable &table);

// The same from the file's bytes.
bool parseDeviceList(QByteArrayView bytes, bool activeOnly, DeviceTable &table);

} // namespace orvek
