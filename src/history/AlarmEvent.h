#pragma once

#include "common/NaiveDateTime.h"

#include <cstdint>

namespace orvek {

// The side of a threshold set's alarm text: "H" upper, "L" lower, anything else none.
enum class AlarmMark : unsigned char { None, High, Low };

// The levels a device's readings can be in, each followed on its own (they may overlap).
enum class EventLevel : unsigned char {
    Warning,       // ALARMI "H" or "L"
    Alarm,         // ALARMII "H" or "L"
    Communication, // ALARM "C"
};

// One stay of a device in one level, as its rows of the fetched period show it.
struct AlarmEvent {
    NaiveSeconds start = 0; // the first reading in the level
    NaiveSeconds end = 0;   // the first reading out of it; while ongoing, the device's last reading
    std::uint32_t readings = 0;
    float extreme = 0.0f; // highest value of an upper alarm, lowest of a lower one
    EventLevel level = EventLevel::Warning;
    AlarmMark side = AlarmMark::None; // High or Low; None for a communication alarm
    bool ongoing = false;             // still in the level at the device's last reading ("trwa")
    bool hasExtreme = false;

    NaiveSeconds duration() const { return end - start; }
};

} // namespace orvek
