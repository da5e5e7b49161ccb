/*
 * Plain values that SummaryAccumulator resets, fills and finishes for one device, and that the
 * summary columns turn into cell texts.
 */
#pragma once

#include <QString>
#include <cstdint>

namespace orvek {

// One device's statistics over the last fetched period.
struct SensorSummary {
    std::uint32_t count = 0;
    float min = 0.0f;
    float max = 0.0f;
    float avg = 0.0f;
    float amp = 0.0f;
    // DT texts of the rows holding min and max.
    QString minDt;
    QString maxDt;
    std::uint32_t exceed1Count = 0;
    std::uint32_t alarm1LowCount = 0;
    std::uint32_t alarm1HighCount = 0;
    std::uint32_t exceed2Count = 0;
    std::uint32_t alarm2LowCount = 0;
    std::uint32_t alarm2HighCount = 0;
    std::uint32_t commAlarmCount = 0;
};

} // namespace orvek
