/*
 * Keeps one constant table that describes every summary column, and answers each lookup from it. A
 * caller names a column by its enum value, that value serves directly as the table index, and the
 * entry found there supplies the title, the width or the function that writes the cell. This works
 * only while the entries stand in enum order, which is checked at compile time. The cell functions
 * read the device record and the summary through the references in SummaryCellSource, so both must
 * be alive during the call.
 */
#include "history/SummaryColumns.h"

#include "common/FormatFixed.h"
#include "common/TextHelpers.h"
#include "config/DeviceTable.h"
#include "history/SensorSummary.h"

namespace orvek {

namespace {

QString fixed(const SummaryCellSource &s, float value)
{
    // The decimals come from the device's own record, so its values and its thresholds are
    // formatted alike.
    return FormatFixed(value, s.record.dev_decimal);
}

// Empty for a threshold the device list leaves unset.
QString threshold(const SummaryCellSource &s, float value)
{
    return isLimitSet(value) ? fixed(s, value) : QString();
}

using S = SummaryColumn;
using Source = const SummaryCellSource &;

constexpr int Wide = 150;
constexpr int Narrow = 100;

// The lambdas capture nothing, so they convert to the plain function pointer in SummaryColumnSpec
// and the table can be constexpr. A new column needs an enum value and an entry at the same place.
// The array size is taken from CommAlarmCount, so that one has to stay the last enum value.
constexpr std::array<SummaryColumnSpec, kSummaryColumnCount> kColumns = {{
    {S::Name, u"Nazwa", Wide, true, [](Source s) { return DeviceDisplayName(s.record, s.fullName); }},
    {S::Project, u"Projekt", Wide, false, [](Source s) { return s.record.dev_project; }},
    {S::Stage, u"Etap", Wide, false, [](Source s) { return s.record.dev_stage; }},
    {S::UnitType, u"Jednostka [Typ]", Narrow, true,
     [](Source s) { return s.record.dev_val_unit + QStringLiteral(" [") + s.record.dev_val_type + QLatin1Char(']'); }},
    {S::Count, u"Liczba próbek", Narrow, true, [](Source s) { return UnsignedToText(s.summary.count); }},
    {S::Min, u"Min", Narrow, true, [](Source s) { return fixed(s, s.summary.min); }},
    {S::Max, u"Max", Narrow, true, [](Source s) { return fixed(s, s.summary.max); }},
    {S::Avg, u"Avg", Narrow, true, [](Source s) { return fixed(s, s.summary.avg); }},
    {S::Amp, u"Amp (Max - Min)", Narrow, true, [](Source s) { return fixed(s, s.summary.amp); }},
    {S::Low1, u"Próg dolny 1", Narrow, false, [](Source s) { return threshold(s, s.record.dev_alarm_low); }},
    {S::Hysteresis1, u"Histereza 1", Narrow, false, [](Source s) { return threshold(s, s.record.dev_alarm_his); }},
    {S::High1, u"Próg górny 1", Narrow, false, [](Source s) { return threshold(s, s.record.dev_alarm_high); }},
    {S::Exceed1Count, u"Przekorczenia 1", Narrow, true, [](Source s) { return UnsignedToText(s.summary.exceed1Count); }},
    {S::Alarm1LowCount, u"AL :: próg dolny 1", Narrow, true,
     [](Source s) { return UnsignedToText(s.summary.alarm1LowCount); }},
    {S::Alarm1HighCount, u"AL :: próg górny 1", Narrow, true,
     [](Source s) { return UnsignedToText(s.summary.alarm1HighCount); }},
    {S::Low2, u"Próg dolny 2", Narrow, false, [](Source s) { return threshold(s, s.record.dev_alarm_lowlow); }},
    {S::Hysteresis2, u"Histereza 2", Narrow, false, [](Source s) { return threshold(s, s.record.dev_alarm_hishis); }},
    {S::High2, u"Próg górny 2", Narrow, false, [](Source s) { return threshold(s, s.record.dev_alarm_highhigh); }},
    {S::Exceed2Count, u"Przekorczenia 2", Narrow, true, [](Source s) { return UnsignedToText(s.summary.exceed2Count); }},
    {S::Alarm2LowCount, u"AL :: próg dolny 2", Narrow, true,
     [](Source s) { return UnsignedToText(s.summary.alarm2LowCount); }},
    {S::Alarm2HighCount, u"AL :: próg górny 2", Narrow, true,
     [](Source s) { return UnsignedToText(s.summary.alarm2HighCount); }},
    {S::CommAlarmCount, u"AL :: komunikacja", Narrow, true,
     [](Source s) { return UnsignedToText(s.summary.commAlarmCount); }},
}};

// If Min and Max changed places, index 5 would hold Max, whose value is 6, and the build would
// stop. A forgotten entry is caught too: it leaves a zeroed one at the end, whose column reads as
// Name.
constexpr bool inEnumOrder()
{
    for (int i = 0; i < kSummaryColumnCount; ++i)
        if (int(kColumns[std::size_t(i)].column) != i)
            return false;
    return true;
}
static_assert(inEnumOrder(), "the summary columns are listed in the order of SummaryColumn");

} // namespace

const std::array<SummaryColumnSpec, kSummaryColumnCount> &SummaryColumns()
{
    return kColumns;
}

const SummaryColumnSpec &SummaryColumnSpecOf(SummaryColumn column)
{
    // There is no range check, so the column must be a real enumerator, 0 to 21.
    return kColumns[std::size_t(column)];
}

QString SummaryColumnHeader(SummaryColumn column)
{
    return QString::fromUtf16(SummaryColumnSpecOf(column).header);
}

int SummaryColumnWidth(SummaryColumn column)
{
    return SummaryColumnSpecOf(column).width;
}

QString SummaryColumnText(SummaryColumn column, const SummaryCellSource &source)
{
    return SummaryColumnSpecOf(column).text(source);
}

const std::vector<SummaryColumn> &SummaryReportColumns()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Walking the table keeps grid order: Project and Stage are left out, so UnitType
    // follows Name.
    static const std::vector<SummaryColumn> columns = [] {
        std::vector<SummaryColumn> printed;
        for (const SummaryColumnSpec &spec : kColumns)
            if (spec.inSummaryReport)
                printed.push_back(spec.column);
        return printed;
    }();
    return columns;
}

} // namespace orvek
