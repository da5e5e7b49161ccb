#pragma once

#include "config/DeviceTable.h"

#include <Qt>
#include <vector>

namespace orvek {

// A device limit drawn across the trend chart as a horizontal line.
struct ChartLimit {
    double value = 0;
    Qt::PenStyle style = Qt::SolidLine;
};

// The limits the sensor report draws, in its order (low and high dash-dot, low-low and
// high-high dashed), those that are set.
std::vector<ChartLimit> DeviceChartLimits(const DeviceRecord &device);

} // namespace orvek
