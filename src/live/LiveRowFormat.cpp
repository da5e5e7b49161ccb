/*
 * Turns a measurement row, or the lack of one, into the texts and indicator of a live row. The
 * value and the two exceeds stand or fall together, while the date and the indicator are worked
 * out apart from them. A row with an unreadable number can thus still show its date and alarm
 * colour.
 */
#include "live/LiveRowFormat.h"

#include "common/FormatFixed.h"
#include "common/NaiveDateTime.h"

namespace orvek {

namespace {

// The value block fails as a whole: no number for VALUE, or an exceed that is stored but
// is not a number.
struct ValueBlock {
    QString value;
    QString exceed1;
    QString exceed2;
};

std::optional<QString> exceedText(const std::optional<QString> &stored, const std::optional<float> &number,
                                  int decimals, bool &failed)
{
    // An exceed that is not stored is normal and gives an empty text; only a stored one without a
    // number sets failed.
    if (!stored)
        return QString();
    if (!number) {
        failed = true;
        return std::nullopt;
    }
    return ExceedText(*number, decimals);
}

ValueBlock valueBlock(const DeviceRecord &device, const std::optional<MeasurementRow> &row)
{
    const ValueBlock empty{QStringLiteral("- ") + device.dev_val_unit, QString(), QString()};
    if (!row || !row->VALUE || !row->VALUENumber)
        return empty;
    bool failed = false;
    ValueBlock block;
    block.value = FormatFixed(double(*row->VALUENumber), device.dev_decimal) + QLatin1Char(' ') + device.dev_val_unit;
    block.exceed1 = exceedText(row->EXCEEDI, row->EXCEEDINumber, device.dev_decimal, failed).value_or(QString());
    block.exceed2 = exceedText(row->EXCEEDII, row->EXCEEDIINumber, device.dev_decimal, failed).value_or(QString());
    // Either exceed can set the flag, and it drops a good value too: the row then shows a dash and
    // the unit.
    return failed ? empty : block;
}

} // namespace

QString ExceedText(float exceed, int decimals)
{
    const QString number = FormatFixed(double(exceed), decimals);
    // Only a positive exceed needs its sign added: without decimals, 3 gives "(+3)", -3 gives
    // "(-3)" and 0 gives "(0)".
    return exceed > 0.0f ? QStringLiteral("(+") + number + QLatin1Char(')')
                         : QLatin1Char('(') + number + QLatin1Char(')');
}

Indicator IndicatorFor(const MeasurementRow &row)
{
    // The order is the priority: a row with both ALARM and ALARMII set is blue, not red.
    if (row.ALARM)
        return Indicator::Blue;
    if (row.ALARMII)
        return Indicator::Red;
    if (row.ALARMI)
        return Indicator::Orange;
    return Indicator::Green;
}

LiveRowValues LiveRowFromMeasurement(const DeviceRecord &device, const std::optional<MeasurementRow> &row)
{
    ValueBlock block = valueBlock(device, row);
    LiveRowValues values;
    values.value = std::move(block.value);
    values.exceed1 = std::move(block.exceed1);
    values.exceed2 = std::move(block.exceed2);
    values.date = row && row->DT ? *row->DT : QStringLiteral("- ");
    if (row && row->DTValue)
        values.readingSeconds = naiveToSeconds(*row->DTValue);
    // A device without any row counts as green, not None, beside its dash for the date.
    values.indicator = row ? IndicatorFor(*row) : Indicator::Green;
    return values;
}

} // namespace orvek
