#pragma once

#include "history/AlarmEvent.h"
#include "history/CellText.h"

#include <QString>
#include <array>

namespace orvek {

struct DeviceRecord;
struct LocaleRules;

// The columns of the events table, in table order.
enum class EventColumn {
    Name,
    Level,
    Side,
    Start,
    End,
    Duration,
    Readings,
    Extreme,
    Unit,
};

inline constexpr int kEventColumnCount = int(EventColumn::Unit) + 1;

// What an event's cells are written from.
struct EventCellSource {
    const DeviceRecord &record;
    const AlarmEvent &event;
    const LocaleRules &rules;
    bool fullName = false;
};

// One column of the events table, described once: title, width on screen in pixels, how
// an event's cell is written and where its texts come from.
struct EventColumnSpec {
    EventColumn column;
    const char16_t *header;
    int width;
    QString (*text)(const EventCellSource &source);
    CellText kind = CellText::Formatted;
};

const std::array<EventColumnSpec, kEventColumnCount> &EventColumns();
const EventColumnSpec &EventColumnSpecOf(EventColumn column);
QString EventColumnHeader(EventColumn column);
QString EventColumnText(EventColumn column, const EventCellSource &source);
// "ostrzeżenie", "alarm", "alarm komunikacji".
QString EventLevelText(EventLevel level);
// Hours, minutes and seconds: "0:00:05", "76:05:06".
QString EventDurationText(NaiveSeconds seconds);

} // namespace orvek
