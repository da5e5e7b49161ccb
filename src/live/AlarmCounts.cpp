/*
 * Tallies the rows of a live view model by indicator colour and turns the tallies into one line of
 * Polish text; the text is made from the counts alone, without the model.
 */
#include "live/AlarmCounts.h"

#include "common/LocaleRules.h"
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
        // Green and None raise no counter, so the three counts can add up to less than devices.
        case Indicator::Green:
        case Indicator::None: break;
        }
    }
    return counts;
}

QString AlarmCountsText(const AlarmCounts &counts)
{
    const QLocale &locale = LocaleRules::current().locale;
    return QStringLiteral("Alarm: %1 · Ostrzeżenie: %2 · Komunikacja: %3 / %4")
        .arg(locale.toString(counts.alarm), locale.toString(counts.warning),
             locale.toString(counts.communication), locale.toString(counts.devices));
}

} // namespace orvek
