#pragma once

#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace orvek {

// The one place that knows the user's locale: decimal separator, short date and long
// time formats (the time format without any time-zone part). Every number and
// date-time shown, parsed or written goes through it.
struct LocaleRules {
    QChar decimalSeparator;
    QString shortDateFormat; // QDateTime format, e.g. "dd.MM.yyyy"
    QString longTimeFormat;  // e.g. "HH:mm:ss"
    QLocale locale;          // for month and AM/PM names in the formats above

    static LocaleRules fromLocale(const QLocale &locale);
    static LocaleRules polish(); // decimal comma, dd.MM.yyyy, HH:mm:ss (tests pin it)

    static const LocaleRules &current(); // initialised from QLocale::system() on first use
    static void setCurrent(const LocaleRules &rules);

    // Short date, a blank, long time.
    QString formatDateTime(const QDateTime &naive) const;
    // Inverse of formatDateTime; nullopt when the text is not a date-time of this form.
    std::optional<QDateTime> parseDateTime(const QString &text) const;
    // The whole text as a decimal number with this locale's separator (no grouping);
    // nullopt for anything else, including the empty text.
    std::optional<double> parseNumber(const QString &text) const;
    std::optional<double> parseNumber(QStringView text) const;
};

} // namespace orvek
