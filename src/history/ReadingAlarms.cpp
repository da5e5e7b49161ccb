/*
 * Turns a reading's alarm texts into marks by two routes: fresh database fields are compared as
 * bytes, stored rows by the pool ids that AlarmTextIds looks up when it is built.
 */
#include "history/ReadingAlarms.h"

namespace orvek {

namespace {

bool isText(const std::optional<QByteArrayView> &field, char text)
{
    return field && field->size() == 1 && (*field)[0] == text;
}

AlarmMark markOf(const std::optional<QByteArrayView> &field)
{
    return isText(field, 'H') ? AlarmMark::High : isText(field, 'L') ? AlarmMark::Low : AlarmMark::None;
}

AlarmMark markOf(TextPool::Id id, const AlarmTextIds &texts)
{
    // An id in texts is also Null when the pool lacks that letter, so without this test a row with
    // no text could read as High.
    if (id == TextPool::Null)
        return AlarmMark::None;
    return id == texts.high ? AlarmMark::High : id == texts.low ? AlarmMark::Low : AlarmMark::None;
}

} // namespace

AlarmTextIds::AlarmTextIds(const TextPool &pool)
    : high(pool.find("H")), low(pool.find("L")), communication(pool.find("C"))
{
}

ReadingAlarms ClassifyReading(const PeriodRowFields &row)
{
    return {markOf(row.alarmI), markOf(row.alarmII), isText(row.alarm, 'C')};
}

ReadingAlarms ClassifyReading(const StoredRow &row, const AlarmTextIds &texts)
{
    return {markOf(row.alarmI, texts), markOf(row.alarmII, texts),
            row.alarm != TextPool::Null && row.alarm == texts.communication};
}

} // namespace orvek
