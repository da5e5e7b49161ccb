/*
 * Describes the sensor report's two-column table as data: each entry of kRows pairs a label with a
 * function that writes the value from a snapshot and one of its devices. SensorReportLabel and
 * SensorReportValue turn an entry into text, so the code that draws the grid needs no knowledge of
 * single rows. Values come from the device record, from the stored summary or from the report
 * period.
 */
#include "reports/SensorReportTable.h"

#include "common/FormatFixed.h"
#include "history/SummaryColumns.h"
#include "reports/ReportTexts.h"

namespace orvek {

namespace {

using Source = const SensorReportSource &;
using S = SummaryColumn;

// The device texts mark a missing value with the word NULL, not with an empty string; an empty
// text passes through unchanged.
QString orDash(const QString &text)
{
    return text == QLatin1String("NULL") ? QStringLiteral("-") : text;
}

// A limit as the settings block prints it: "-" when the device list leaves it unset.
QString limit(Source s, float value)
{
    // Written with the device's own number of decimals: with dev_decimal 1, a limit of 8 is
    // formatted to one decimal place.
    return isLimitSet(value) ? FormatFixed(value, s.device.record.dev_decimal) : QStringLiteral("-");
}

// A statistic written as the summary grid writes it.
QString summary(Source s, SummaryColumn column)
{
    // Goes through the summary grid's own text function, so the report and the grid cannot differ
    // in rounding or format.
    return SummaryColumnText(column, SummaryCellSource{s.device.record, s.device.summary, s.snapshot.settings.fullName});
}

// An extreme with the time of the reading that set it.
QString withTime(Source s, SummaryColumn column, const QString &dt)
{
    // The result reads "value (time)"; dt is put in as it stands, without a check for an empty
    // one.
    return summary(s, column) + QStringLiteral(" (") + dt + QLatin1Char(')');
}

constexpr bool Section = true;
constexpr bool Value = false;

// The order here is the print order. The lambdas capture nothing, which lets them become the plain
// function pointers of SensorReportRow; what they need must come through the source. Only the name
// asks to be cut to its cell, the other rows keep the default Fit::Whole.
constexpr SensorReportRow kRows[] = {
    {u"OPIS", Section, nullptr},
    {u"Nazwa", Value, [](Source s) { return s.device.displayName; }, SensorReportRow::Fit::Name},
    {u"Projekt", Value, [](Source s) { return orDash(s.device.record.dev_project); }},
    {u"Etap", Value, [](Source s) { return orDash(s.device.record.dev_stage); }},
    {u"Jednostka", Value, [](Source s) { return orDash(s.device.record.dev_val_unit); }},
    {u"USTAWIENIA", Section, nullptr},
    {u"Próg górny 1", Value, [](Source s) { return limit(s, s.device.record.dev_alarm_high); }},
    {u"Histereza 1 +/-", Value, [](Source s) { return limit(s, s.device.record.dev_alarm_his); }},
    {u"Próg dolny 1", Value, [](Source s) { return limit(s, s.device.record.dev_alarm_low); }},
    {u"Próg górny 2", Value, [](Source s) { return limit(s, s.device.record.dev_alarm_highhigh); }},
    {u"Histereza 2 +/-", Value, [](Source s) { return limit(s, s.device.record.dev_alarm_hishis); }},
    {u"Próg dolny 2", Value, [](Source s) { return limit(s, s.device.record.dev_alarm_lowlow); }},
    {u"STATYSTYKA", Section, nullptr},
    {u"Liczba próbek", Value, [](Source s) { return summary(s, S::Count); }},
    {u"Start", Value, [](Source s) { return ReportDateTimeText(s.snapshot.periodStart); }},
    {u"Stop", Value, [](Source s) { return ReportDateTimeText(s.snapshot.periodEnd); }},
    {u"Max", Value, [](Source s) { return withTime(s, S::Max, s.device.summary.maxDt); }},
    {u"Avg", Value, [](Source s) { return summary(s, S::Avg); }},
    {u"Min", Value, [](Source s) { return withTime(s, S::Min, s.device.summary.minDt); }},
    {u"Amp (Max - Min)", Value, [](Source s) { return summary(s, S::Amp); }},
    {u"Przekroczenia 1", Value, [](Source s) { return summary(s, S::Exceed1Count); }},
    {u"AL :: próg górny 1", Value, [](Source s) { return summary(s, S::Alarm1HighCount); }},
    {u"AL :: próg dolny 1", Value, [](Source s) { return summary(s, S::Alarm1LowCount); }},
    {u"Przekroczenia 2", Value, [](Source s) { return summary(s, S::Exceed2Count); }},
    {u"AL :: próg górny 2", Value, [](Source s) { return summary(s, S::Alarm2HighCount); }},
    {u"AL :: próg dolny 2", Value, [](Source s) { return summary(s, S::Alarm2LowCount); }},
    {u"AL :: komunikacja", Value, [](Source s) { return summary(s, S::CommAlarmCount); }},
};

} // namespace

std::span<const SensorReportRow, SensorReportRowCount> SensorReportRows()
{
    // The span has a fixed length, so the array converts to it only when it has exactly
    // SensorReportRowCount entries.
    return kRows;
}

QString SensorReportLabel(const SensorReportRow &row)
{
    return QString::fromUtf16(row.label);
}

QString SensorReportValue(const SensorReportRow &row, const SensorReportSource &source)
{
    // Section headers have no function to call and give an empty text, which keeps the values in
    // step with the labels, row by row.
    return row.value ? row.value(source) : QString();
}

} // namespace orvek
