/*
 * Turns the stored readings of a device into alarm events and lists the events of a whole store.
 * Levels are followed side by side in arrays indexed by EventLevel, so one reading can count in
 * several events. FindAlarmEvents builds a device's list from all its rows, and AddNewestReading
 * carries that list on by one later row, with the same classification and extreme rules.
 * ListEvents hands out positions instead of copies, so a ref is good only while the events it was
 * made from stay in place.
 */
#include "history/AlarmEvents.h"

#include "history/PeriodStore.h"

#include <algorithm>
#include <array>

namespace orvek {

namespace {

// Communication has to remain the last enumerator, or levels after it would not be followed.
constexpr int LevelCount = int(EventLevel::Communication) + 1;

struct LevelsOfReading {
    std::array<AlarmMark, LevelCount> sides;
    std::array<bool, LevelCount> active;
};

// Both arrays follow the order of EventLevel. `active` is separate from the side because a
// communication alarm has no side, so None alone cannot mean inactive.
LevelsOfReading LevelsOf(const StoredRow &row, const AlarmTextIds &texts)
{
    const ReadingAlarms alarms = ClassifyReading(row, texts);
    return {{alarms.alarmI, alarms.alarmII, AlarmMark::None},
            {alarms.alarmI != AlarmMark::None, alarms.alarmII != AlarmMark::None, alarms.communication}};
}

// Level and side must be set before the call. The first value is taken without comparing: for a
// lower alarm reading 5 then 3, comparing with the initial 0 would leave 0. A reading without a
// value leaves the extreme alone.
void TakeExtreme(AlarmEvent &event, const StoredRow &row)
{
    if (!(row.flags & StoredRow::HasValue) || event.level == EventLevel::Communication)
        return;
    const bool further = event.side == AlarmMark::Low ? row.value < event.extreme : row.value > event.extreme;
    if (!event.hasExtreme || further)
        event.extreme = row.value;
    event.hasExtreme = true;
}

} // namespace

std::vector<AlarmEvent> FindAlarmEvents(std::span<const StoredRow> rows, const AlarmTextIds &texts)
{
    std::vector<AlarmEvent> events;
    // Walked newest first: an open event's start moves back with every older reading in it.
    std::array<AlarmEvent, LevelCount> open;
    std::array<bool, LevelCount> isOpen{};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const StoredRow &row = rows[i];
        const auto [sides, active] = LevelsOf(row, texts);
        for (int level = 0; level < LevelCount; ++level) {
            AlarmEvent &event = open[level];
            // Closing comes before opening, so a change of side ends one event and opens the next
            // at the same reading.
            if (isOpen[level] && (!active[level] || event.side != sides[level])) {
                events.push_back(event);
                isOpen[level] = false;
            }
            if (!active[level])
                continue;
            if (!isOpen[level]) {
                event = AlarmEvent();
                event.level = EventLevel(level);
                event.side = sides[level];
                event.ongoing = i == 0;
                // The row before this one in the list is the next later reading, the first out of
                // the level. With 12:20 normal, 12:10 "H" and 12:00 "H", the event opens with end
                // 12:20, its start moves back to 12:00, and it lasts 20 minutes.
                event.end = i == 0 ? row.dt : rows[i - 1].dt;
                isOpen[level] = true;
            }
            event.start = row.dt;
            ++event.readings;
            TakeExtreme(event, row);
        }
    }
    // These were still held at the oldest row, so their start is the first reading given, even if
    // the level began earlier.
    for (int level = 0; level < LevelCount; ++level)
        if (isOpen[level])
            events.push_back(open[level]);
    // Found newest first: reversed, events of one start keep their stored order.
    std::reverse(events.begin(), events.end());
    std::stable_sort(events.begin(), events.end(), [](const AlarmEvent &a, const AlarmEvent &b) {
        return a.start != b.start ? a.start < b.start : a.level < b.level;
    });
    return events;
}

void AddNewestReading(std::vector<AlarmEvent> &events, const StoredRow &row, const AlarmTextIds &texts)
{
    const auto [sides, active] = LevelsOf(row, texts);
    constexpr std::size_t None = std::size_t(-1);
    // Positions rather than pointers, because push_back below may move the events.
    std::array<std::size_t, LevelCount> ongoing;
    ongoing.fill(None);
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].ongoing)
            ongoing[int(events[i].level)] = i;
    // Newer than every start so far: begun levels go last, in order of level.
    for (int level = 0; level < LevelCount; ++level) {
        if (ongoing[level] != None) {
            AlarmEvent &event = events[ongoing[level]];
            if (active[level] && event.side == sides[level]) {
                event.end = row.dt;
                ++event.readings;
                TakeExtreme(event, row);
                continue;
            }
            // The level was left or changed side. On a change, the code below begins the new event
            // at the same time this one ends.
            event.ongoing = false;
            event.end = row.dt;
        }
        if (!active[level])
            continue;
        AlarmEvent begun;
        begun.level = EventLevel(level);
        begun.side = sides[level];
        begun.ongoing = true;
        // Lasts zero seconds until a later reading extends it.
        begun.start = begun.end = row.dt;
        begun.readings = 1;
        TakeExtreme(begun, row);
        events.push_back(begun);
    }
}

const AlarmEvent &EventOf(const PeriodStore &store, const EventRef &ref)
{
    return store.deviceRows(ref.device).events[std::size_t(ref.event)];
}

std::vector<EventRef> ListEvents(const PeriodStore &store, EventOrder order, bool descending)
{
    // Sorted as plain records, keys copied out: the events themselves are spread over the devices.
    struct Keyed {
        qint64 key;
        NaiveSeconds start;
        int device;
        int event;
    };
    std::vector<Keyed> keyed;
    for (int device = 0; device < store.deviceCount(); ++device) {
        const std::vector<AlarmEvent> &events = store.deviceRows(device).events;
        for (std::size_t i = 0; i < events.size(); ++i) {
            const AlarmEvent &e = events[i];
            const qint64 key = order == EventOrder::Device ? device
                : order == EventOrder::Duration            ? e.duration()
                                                           : e.start;
            // Negating the key reverses only the main order; ties still go by ascending start.
            // Durations 600 and 60 become -600 and -60, so the longer comes first.
            keyed.push_back({descending ? -key : key, e.start, device, int(i)});
        }
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.key != b.key)
            return a.key < b.key;
        if (a.start != b.start)
            return a.start < b.start;
        // Device and event position together are unique, so no two records tie and the unstable
        // sort gives a repeatable order.
        return a.device != b.device ? a.device < b.device : a.event < b.event;
    });
    std::vector<EventRef> list;
    list.reserve(keyed.size());
    for (const Keyed &k : keyed)
        list.push_back({k.device, k.event});
    return list;
}

} // namespace orvek
