/*
 * Tallies the rows of a live view model by indicator colour in one pass and puts the totals into a
 * line of Polish text.
 */
#include "live/AlarmCounts.h"

#include "common/CountText.h"
#include "live/LiveViewModel.h"

namespace orvek {

AlarmCounts CountAlarms(const LiveViewModel &model)
{
    AlarmCounts counts;
    counts.devices = model.liveRowCount();
    for (int i = 0; i < counts.devices; ++i) {
        switch (model.indicator(i)) {
        case Indicator::Red: ++counts.alarm; break;
        case Indicator::Orange: ++counts.warning; break;
        case Indicator::Blue: ++counts.communication; break;
        // These rows raise no counter but stay in devices: 10 rows with two red and one blue give
        // 2, 0, 1 and 10.
        case Indicator::Green:
        case Indicator::None: break;
        }
    }
    return counts;
}

QString AlarmCountsText(const AlarmCounts &counts)
{
    return QStringLiteral("Alarm: %1 · Ostrzeżenie: %2 · Komunikacja: %3 / %4")
        .arg(GroupedCount(counts.alarm), GroupedCount(counts.warning), GroupedCount(counts.communication),
             GroupedCount(counts.devices));
}

} // namespace orvek
