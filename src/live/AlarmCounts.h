#pragma once

#include <QString>

namespace orvek {

class LiveViewModel;

// How many devices each indicator state shows after a pass.
struct AlarmCounts {
    int alarm = 0;         // red: alarm 2
    int warning = 0;       // orange: alarm 1
    int communication = 0; // blue
    int devices = 0;
};

AlarmCounts CountAlarms(const LiveViewModel &model);
// "Alarm: 37 · Ostrzeżenie: 482 · Komunikacja: 51 / 9 997", counts grouped as the locale does.
QString AlarmCountsText(const AlarmCounts &counts);

} // namespace orvek
