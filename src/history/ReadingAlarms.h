#pragma once

#include "db/MeasurementRow.h"
#include "history/AlarmEvent.h"
#include "history/StoredRow.h"
#include "history/TextPool.h"

#include <QByteArrayView>
#include <optional>

namespace orvek {

// What one reading's alarm texts say, as the summary counts them and the events follow
// them: ALARMI and ALARMII by their "H"/"L" texts, ALARM by its "C" text.
struct ReadingAlarms {
    AlarmMark alarmI = AlarmMark::None;
    AlarmMark alarmII = AlarmMark::None;
    bool communication = false;
};

// The pool ids of the one-letter alarm texts (TextPool::Null when the pool lacks one).
struct AlarmTextIds {
    explicit AlarmTextIds(const TextPool &pool);
    TextPool::Id high, low, communication;
};

ReadingAlarms ClassifyReading(const PeriodRowFields &row);
ReadingAlarms ClassifyReading(const StoredRow &row, const AlarmTextIds &texts);

} // namespace orvek
