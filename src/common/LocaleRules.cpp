#include "common/LocaleRules.h"

#include "common/NaiveDateTime.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>

namespace orvek {

namespace {

LocaleRules &storage()
{
    static LocaleRules rules = LocaleRules::fromLocale(QLocale::system());
    return rules;
}

// Removes time-zone parts ("t", "tt", ...) and the blanks around them.
QString withoutTimeZone(QString format)
{
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    format.replace(zone, QStringLiteral(" "));
    return format.trimmed();
}

} // namespace

LocaleRules LocaleRules::fromLocale(const QLocale &locale)
{
    LocaleRules rules;
    const QString point = locale.decimalPoint();
    rules.decimalSeparator = point.isEmpty() ? QLatin1Char('.') : point.at(0);
    rules.shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    rules.longTimeFormat = withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
    rules.locale = locale;
    return rules;
}

LocaleRules LocaleRules::polish()
{
    LocaleRules rules;
    rules.decimalSeparator = QLatin1Char(',');
    rules.shortDateFormat = QStringLiteral("dd.MM.yyyy");
    rules.longTimeFormat = QStringLiteral("HH:mm:ss");
    rules.locale = QLocale(QLocale::Polish, QLocale::Poland);
    return rules;
}

const LocaleRules &LocaleRules::current()
{
    return storage();
}

void LocaleRules::setCurrent(const LocaleRules &rules)
{
    storage() = rules;
}

QString LocaleRules::formatDateTime(const QDateTime &naive) const
{
    return locale.toString(naive.date(), shortDateFormat) + QLatin1Char(' ')
        + locale.toString(naive.time(), longTimeFormat);
}

std::optional<QDateTime> LocaleRules::parseDateTime(const QString &text) const
{
    // Date and time are parsed apart: a whole-text parse would go through the local time
    // zone and refuse wall-clock times that fall into a daylight-saving gap.
    for (qsizetype blank = text.indexOf(QLatin1Char(' ')); blank >= 0;
         blank = text.indexOf(QLatin1Char(' '), blank + 1)) {
        const QDate date = locale.toDate(text.left(blank), shortDateFormat);
        if (!date.isValid())
            continue;
        const QTime time = locale.toTime(text.mid(blank + 1), longTimeFormat);
        if (time.isValid())
            return makeNaive(date, time);
    }
    return std::nullopt;
}

std::optional<double> LocaleRules::parseNumber(const QString &text) const
{
    return parseNumber(QStringView(text));
}

std::optional<double> LocaleRules::parseNumber(QStringView text) const
{
    // Digits, one optional separator, optional sign and exponent; nothing else.
    const qsizetype n = text.size();
    if (n == 0 || n > 64)
        return std::nullopt;
    char buffer[72];
    qsizetype i = 0;
    qsizetype out = 0;
    bool negative = false;
    if (text[i] == u'+' || text[i] == u'-')
        negative = text[i++] == u'-';
    bool digits = false;
    bool separator = false;
    bool negativeExponent = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            buffer[out++] = char(c.unicode());
            digits = true;
        } else if (c == decimalSeparator && !separator) {
            buffer[out++] = '.';
            separator = true;
        } else {
            break;
        }
    }
    if (!digits)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        buffer[out++] = 'e';
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            negativeExponent = text[i] == u'-';
            buffer[out++] = char(text[i++].unicode());
        }
        bool expDigits = false;
        for (; i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9'; ++i) {
            buffer[out++] = char(text[i].unicode());
            expDigits = true;
        }
        if (!expDigits)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    // from_chars, unlike strtod, ignores the C library's locale (Qt sets it from the
    // environment, so strtod would stop at the '.' under a decimal-comma locale).
    double value = 0;
    const auto [end, error] = std::from_chars(buffer, buffer + out, value);
    if (error == std::errc::result_out_of_range)
        value = negativeExponent ? 0.0 : HUGE_VAL; // as strtod: underflow to 0, overflow to infinity
    else if (error != std::errc() || end != buffer + out)
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace orvek
