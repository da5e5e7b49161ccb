#pragma once

#include "history/AlarmEvent.h"
#include "history/ReadingAlarms.h"
#include "history/StoredRow.h"

#include <span>
#include <vector>

namespace orvek {

class PeriodStore;

// The events of one device's rows (newest first), ordered by start, then level. A level
// begins at the first reading in it and ends at the first reading out of it (a change of
// side, "H" to "L", ends one event and begins the next); one still held by the newest
// reading is ongoing. Rows of the same DT count in their stored order.
std::vector<AlarmEvent> FindAlarmEvents(std::span<const StoredRow> rows, const AlarmTextIds &texts);
// The same events after `row`, newer than every row they were found in, was put on top:
// the ongoing ones go on or end at it, and the levels it begins are added.
void AddNewestReading(std::vector<AlarmEvent> &events, const StoredRow &row, const AlarmTextIds &texts);

// One event of the store: its device and its place in that device's events.
struct EventRef {
    int device;
    int event;
};

enum class EventOrder { Start, Device, Duration };

// Every event of the store's filled devices, sorted by `order` (ties by start, then device).
std::vector<EventRef> ListEvents(const PeriodStore &store, EventOrder order = EventOrder::Start,
                                 bool descending = false);
const AlarmEvent &EventOf(const PeriodStore &store, const EventRef &ref);

} // namespace orvek
