/*
 * Turns an alarm event into the texts of the events table. One constant table holds each column's
 * header, width, text function and kind, and the lookup functions read from it. The text functions
 * take the event, its device record and the locale rules from an EventCellSource. A caller asks
 * for a cell with EventColumnText(), or walks EventColumns() and calls `text` itself.
 */
#include "history/EventColumns.h"

#include "common/FormatFixed.h"
#include "common/LocaleRules.h"
#include "common/TextHelpers.h"
#include "config/DeviceTable.h"

namespace orvek {

namespace {

QString dateTime(const EventCellSource &s, NaiveSeconds seconds)
{
    return s.rules.formatDateTime(naiveFromSeconds(seconds));
}

using E = EventColumn;
using Source = const EventCellSource &;

// The order must be that of the EventColumn enum, because EventColumnSpecOf() uses the column's
// value as an index. Rows without a CellText are Formatted; name and unit come from the device
// list, so they are Outside and get their quotation marks doubled in CSV files.
constexpr std::array<EventColumnSpec, kEventColumnCount> kColumns = {{
    {E::Name, u"Nazwa", 260, [](Source s) { return DeviceDisplayName(s.record, s.fullName); }, CellText::Outside},
    {E::Level, u"Poziom", 130, [](Source s) { return EventLevelText(s.event.level); }},
    {E::Side, u"Próg", 70,
     [](Source s) {
         switch (s.event.side) {
         case AlarmMark::High: return QStringLiteral("górny");
         case AlarmMark::Low: return QStringLiteral("dolny");
         case AlarmMark::None: break;
         }
         // No side given: the cell stays empty.
         return QString();
     }},
    {E::Start, u"Początek", 140, [](Source s) { return dateTime(s, s.event.start); }},
    {E::End, u"Koniec", 140,
     [](Source s) { return s.event.ongoing ? QStringLiteral("trwa") : dateTime(s, s.event.end); }},
    {E::Duration, u"Czas trwania", 100, [](Source s) { return EventDurationText(s.event.duration()); }},
    {E::Readings, u"Liczba próbek", 100, [](Source s) { return UnsignedToText(s.event.readings); }},
    {E::Extreme, u"Wartość skrajna", 110,
     [](Source s) { return s.event.hasExtreme ? FormatFixed(s.event.extreme, s.record.dev_decimal) : QString(); }},
    {E::Unit, u"Jednostka", 80, [](Source s) { return s.record.dev_val_unit; }, CellText::Outside},
}};

} // namespace

const std::array<EventColumnSpec, kEventColumnCount> &EventColumns()
{
    return kColumns;
}

const EventColumnSpec &EventColumnSpecOf(EventColumn column)
{
    return kColumns[std::size_t(column)];
}

QString EventColumnHeader(EventColumn column)
{
    return QString::fromUtf16(EventColumnSpecOf(column).header);
}

QString EventColumnText(EventColumn column, const EventCellSource &source)
{
    return EventColumnSpecOf(column).text(source);
}

QString EventLevelText(EventLevel level)
{
    switch (level) {
    case EventLevel::Warning: return QStringLiteral("ostrzeżenie");
    case EventLevel::Alarm: return QStringLiteral("alarm");
    case EventLevel::Communication: return QStringLiteral("alarm komunikacji");
    }
    // Reached by a level without a case above.
    return QString();
}

QString EventDurationText(NaiveSeconds seconds)
{
    // A negative span counts as zero. Hours are not cut at 24: 100000 seconds give "27:46:40".
    const qint64 s = seconds < 0 ? 0 : seconds;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace orvek
