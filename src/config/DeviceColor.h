#pragma once

#include "config/DeviceTable.h"

#include <QColor>

namespace orvek {

// The device's line colour: dev_val_color holds red in its lowest byte.
QColor DeviceColor(const DeviceRecord &device);

} // namespace orvek
