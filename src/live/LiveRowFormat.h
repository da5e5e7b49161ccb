#pragma once

#include "config/DeviceTable.h"
#include "db/MeasurementRow.h"
#include "live/LiveViewModel.h"

#include <optional>

namespace orvek {

// "(+e)" for e > 0, "(e)" otherwise, e written with `decimals` digits.
QString ExceedText(float exceed, int decimals);

// ALARM, then ALARMII, then ALARMI: the first one not NULL picks blue, red or orange;
// none gives green.
Indicator IndicatorFor(const MeasurementRow &row);

// What a device's row shows for its newest measurement row (nullopt: no row at all).
LiveRowValues LiveRowFromMeasurement(const DeviceRecord &device, const std::optional<MeasurementRow> &row);

} // namespace orvek
