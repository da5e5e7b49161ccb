#pragma once

#include "common/LocaleRules.h"
#include "common/NaiveDateTime.h"
#include "history/TextEncoding.h"

#include <QString>
#include <string>
#include <vector>

namespace orvek {

// Writes exactly the text LocaleRules::formatDateTime gives for a naive instant, encoded,
// quickly: the date text is kept while the day repeats, and a time format made only of
// hour, minute and second fields, quoted text and punctuation is written directly; other
// formats go through QLocale.
class DateTimeText {
public:
    DateTimeText(const LocaleRules &rules, TextEncoder encode);

    void append(std::string &out, NaiveSeconds seconds);

    // The same into a char buffer: prepare() gives the most bytes write() puts for that
    // instant, or 0 when the time format needs QLocale (use append() then).
    std::size_t prepare(NaiveSeconds seconds);
    char *write(char *out, NaiveSeconds seconds) const;

private:
    struct TimeToken {
        enum Kind { Literal, Hour, Hour2, Minute, Minute2, Second, Second2 } kind;
        QString literal;
        QByteArray encoded;
    };
    void cacheDate(NaiveSeconds seconds); // the date text of the instant's day
    static bool compileTime(const QString &format, std::vector<TimeToken> &tokens);

    LocaleRules m_rules;
    TextEncoder m_encode;
    bool m_timeCompiled = false;
    std::vector<TimeToken> m_timeTokens;
    std::size_t m_timeBytesMax = 0; // of a time written from the tokens
    qint64 m_cachedDay = 0;
    bool m_haveCachedDay = false;
    QByteArray m_cachedDate; // date text and the blank
};

} // namespace orvek
