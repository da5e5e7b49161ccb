/*
 * Holds the column layout of a device line and turns its text fields into a DeviceRecord. The
 * conversion is all or nothing: one field that does not convert drops the whole line, so a record
 * never carries a half-read set of limits. The parse functions signal failure with nullopt.
 * DeviceListColumns and the Column enum describe the same order and must change together.
 */
#include "config/DeviceRecordFields.h"

#include "common/LocaleRules.h"

#include <QVarLengthArray>
#include <cmath>
#include <limits>

namespace orvek {

const std::array<QStringView, DeviceListColumnCount> DeviceListColumns = {
    u"dev_enable", u"dev_group", u"dev_name", u"dev_name_ext", u"dev_project",
    u"dev_stage", u"dev_ip", u"dev_port", u"dev_protocol", u"dev_slave_id",
    u"dev_function", u"dev_address", u"dev_datatype", u"dev_decimal",
    u"dev_alarm_low", u"dev_alarm_his", u"dev_alarm_high", u"dev_alarm_lowlow",
    u"dev_alarm_hishis", u"dev_alarm_highhigh", u"dev_min_val", u"dev_max_val",
    u"dev_val_type", u"dev_val_unit", u"dev_val_color", u"dev_description",
};

namespace {

// Indexes into a line's fields. Columns that the record does not keep, such as dev_ip, have no
// entry.
enum Column {
    Group = 1, Name = 2, NameExt = 3, Project = 4, Stage = 5, Decimal = 13,
    AlarmLow = 14, AlarmHis = 15, AlarmHigh = 16, AlarmLowLow = 17, AlarmHisHis = 18,
    AlarmHighHigh = 19, MinVal = 20, MaxVal = 21, ValType = 22, ValUnit = 23,
    ValColor = 24, Description = 25,
};

const LocaleRules &decimalCommaRules()
{
    // Built once, on first use. The separator is set outright because parseLimit turns every "."
    // into ",".
    static const LocaleRules rules = [] {
        LocaleRules r = LocaleRules::polish();
        r.decimalSeparator = u',';
        return r;
    }();
    return rules;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

bool isDeviceListHeader(const QList<QStringView> &fields)
{
    if (fields.size() < DeviceListColumnCount)
        return false;
    for (int k = 0; k < DeviceListColumnCount; ++k) {
        if (fields[k] != DeviceListColumns[std::size_t(k)])
            return false;
    }
    return true;
}

std::optional<std::int32_t> parseWholeNumber(QStringView field)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < field.size() && (field[i] == u'+' || field[i] == u'-'))
        negative = field[i++] == u'-';
    // An empty field or a sign alone is no number.
    if (i == field.size())
        return std::nullopt;
    // 64 bits, because 2147483648 must fit until the sign is applied: with "-" it is the lowest
    // 32-bit value, without it the last test refuses it.
    std::int64_t magnitude = 0;
    for (; i < field.size(); ++i) {
        const char16_t c = field[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        // Tested after each digit, so a long row of digits cannot overflow the sum.
        if (magnitude > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(value);
}

std::optional<float> parseLimit(QStringView field)
{
    if (field == u"-")
        return ValueNotSet;
    // Both marks are read as the decimal mark, whatever the user's locale.
    QVarLengthArray<QChar, 64> text(field.begin(), field.end());
    // "1.5" and "1,5" both reach the parser as "1,5".
    for (QChar &c : text) {
        if (c == u'.')
            c = u',';
    }
    const auto number = decimalCommaRules().parseNumber(QStringView(text.data(), text.size()));
    // A number beyond the float range has no float to stand for it, so it is refused before the
    // conversion.
    if (!number || !std::isfinite(*number) || std::fabs(*number) > std::numeric_limits<float>::max())
        return std::nullopt;
    return float(*number);
}

std::optional<std::uint32_t> parseColour(QStringView field)
{
    int digits[6] = {0, 0, 0, 0, 0, 0};
    int count = 0;
    // Reading ends at the sixth digit; text after it is not looked at. A "#" is passed over
    // wherever it stands before that.
    for (qsizetype i = 0; i < field.size() && count < 6; ++i) {
        if (field[i] == u'#')
            continue;
        const int digit = hexDigit(field[i]);
        if (digit < 0)
            return std::nullopt;
        digits[count++] = digit;
    }
    // "#FF8000" gives red 0xFF, green 0x80 and blue 0, stored as 0x000080FF. Missing digits count
    // from the right: "F" gives red 0xF0, and an empty field gives 0.
    const std::uint32_t red = std::uint32_t(digits[0] * 16 + digits[1]);
    const std::uint32_t green = std::uint32_t(digits[2] * 16 + digits[3]);
    const std::uint32_t blue = std::uint32_t(digits[4] * 16 + digits[5]);
    return red | (green << 8) | (blue << 16);
}

std::optional<DeviceRecord> deviceRecordFromFields(const QList<QStringView> &fields)
{
    if (fields.size() < DeviceListColumnCount)
        return std::nullopt;
    const auto decimal = parseWholeNumber(fields[Decimal]);
    const auto colour = parseColour(fields[ValColor]);
    if (!decimal || !colour)
        return std::nullopt;

    DeviceRecord record;
    struct LimitField {
        Column column;
        float DeviceRecord::*member;
    };
    // Ties each limit column to its member, so the loop below converts them all by one rule; a new
    // limit needs a row here.
    static constexpr LimitField limits[] = {
        {AlarmLow, &DeviceRecord::dev_alarm_low},
        {AlarmHis, &DeviceRecord::dev_alarm_his},
        {AlarmHigh, &DeviceRecord::dev_alarm_high},
        {AlarmLowLow, &DeviceRecord::dev_alarm_lowlow},
        {AlarmHisHis, &DeviceRecord::dev_alarm_hishis},
        {AlarmHighHigh, &DeviceRecord::dev_alarm_highhigh},
        {MinVal, &DeviceRecord::dev_min_val},
        {MaxVal, &DeviceRecord::dev_max_val},
    };
    for (const LimitField &limit : limits) {
        const auto value = parseLimit(fields[limit.column]);
        if (!value)
            return std::nullopt;
        record.*limit.member = *value;
    }
    record.dev_decimal = *decimal;
    record.dev_val_color = *colour;
    // The views may point into buffers that the next split reuses, so the record takes its own
    // copies.
    record.dev_name = fields[Name].toString();
    record.dev_name_ext = fields[NameExt].toString();
    record.dev_group = fields[Group].toString();
    record.dev_val_unit = fields[ValUnit].toString();
    record.dev_val_type = fields[ValType].toString();
    record.dev_project = fields[Project].toString();
    record.dev_stage = fields[Stage].toString();
    record.dev_description = fields[Description].toString();
    return record;
}

} // namespace orvek
