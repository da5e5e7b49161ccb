/*
 * Turns the four alarm fields of a device record into the limit lines of the trend chart, keeping
 * the table's order and dropping those that isLimitSet rejects.
 */
#include "historyview/ChartLimits.h"

namespace orvek {

std::vector<ChartLimit> DeviceChartLimits(const DeviceRecord &device)
{
    const ChartLimit all[] = {
        {device.dev_alarm_low, Qt::DashDotLine},
        {device.dev_alarm_high, Qt::DashDotLine},
        {device.dev_alarm_lowlow, Qt::DashLine},
        {device.dev_alarm_highhigh, Qt::DashLine},
    };
    std::vector<ChartLimit> limits;
    for (const ChartLimit &limit : all)
        if (isLimitSet(float(limit.value)))
            limits.push_back(limit);
    return limits;
}

} // namespace orvek
