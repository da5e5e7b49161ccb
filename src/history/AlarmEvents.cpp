#include "history/AlarmEvents.h"

#include "history/PeriodStore.h"

#include <algorithm>
#include <array>

namespace orvek {

std::vector<AlarmEvent> FindAlarmEvents(const std::vector<StoredRow> &rows, const AlarmTextIds &texts)
{
    constexpr int LevelCount = int(EventLevel::Communication) + 1;
    std::vector<AlarmEvent> events;
    // Walked newest first: an open event's start moves back with every older reading in it.
    std::array<AlarmEvent, LevelCount> open;
    std::array<bool, LevelCount> isOpen{};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const StoredRow &row = rows[i];
        const ReadingAlarms alarms = ClassifyReading(row, texts);
        const std::array<AlarmMark, LevelCount> sides{alarms.alarmI, alarms.alarmII, AlarmMark::None};
        const std::array<bool, LevelCount> active{alarms.alarmI != AlarmMark::None,
                                                  alarms.alarmII != AlarmMark::None, alarms.communication};
        for (int level = 0; level < LevelCount; ++level) {
            AlarmEvent &event = open[level];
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
                event.end = i == 0 ? row.dt : rows[i - 1].dt;
                isOpen[level] = true;
            }
            event.start = row.dt;
            ++event.readings;
            if ((row.flags & StoredRow::HasValue) && event.level != EventLevel::Communication) {
                const bool further = event.side == AlarmMark::Low ? row.value < event.extreme : row.value > event.extreme;
                if (!event.hasExtreme || further)
                    event.extreme = row.value;
                event.hasExtreme = true;
            }
        }
    }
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

const AlarmEvent &EventOf(const PeriodStore &store, const EventRef &ref)
{
    return store.deviceRows(ref.device).events[std::size_t(ref.event)];
}

std::vector<EventRef> ListEvents(const PeriodStore &store, EventOrder order, bool descending)
{
    std::vector<EventRef> list;
    std::size_t total = 0;
    for (int device = 0; device < store.deviceCount(); ++device)
        total += store.deviceRows(device).events.size();
    list.reserve(total);
    for (int device = 0; device < store.deviceCount(); ++device) {
        const int count = int(store.deviceRows(device).events.size());
        for (int event = 0; event < count; ++event)
            list.push_back({device, event});
    }
    auto key = [&store, order](const EventRef &ref) -> qint64 {
        switch (order) {
        case EventOrder::Device: return ref.device;
        case EventOrder::Duration: return EventOf(store, ref).duration();
        case EventOrder::Start: break;
        }
        return EventOf(store, ref).start;
    };
    auto byStart = [&store](const EventRef &a, const EventRef &b) {
        const NaiveSeconds sa = EventOf(store, a).start, sb = EventOf(store, b).start;
        return sa != sb ? sa < sb : a.device != b.device ? a.device < b.device : a.event < b.event;
    };
    std::stable_sort(list.begin(), list.end(), [&](const EventRef &a, const EventRef &b) {
        const qint64 ka = key(a), kb = key(b);
        if (ka != kb)
            return descending ? ka > kb : ka < kb;
        return byStart(a, b);
    });
    return list;
}

} // namespace orvek
