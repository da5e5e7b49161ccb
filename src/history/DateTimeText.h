#pragma once

#include "common/LocaleRules.h"
#include "common/NaiveDateTime.h"

#include <QString>
#include <vector>

namespace orvek {

// Appends exactly the text LocaleRules::formatDateTime gives for a naive instant, quickly:
// the date text is kept while the day repeats, and a time format made only of hour, minute
// and second fields and punctuation is written directly; other formats go through QLocale.
class DateTimeText {
public:
    explicit DateTimeText(const LocaleRules &rules);

    void append(QString &out, NaiveSeconds seconds);
    QString text(NaiveSeconds seconds);

private:
    struct TimeToken {
        enum Kind { Literal, Hour, Hour2, Minute, Minute2, Second, Second2 } kind;
        QString literal;
    };
    static bool compileTime(const QString &format, std::vector<TimeToken> &tokens);

    LocaleRules m_rules;
    bool m_timeCompiled = false;
    std::vector<TimeToken> m_timeTokens;
    qint64 m_cachedDay = 0;
    bool m_haveCachedDay = false;
    QString m_cachedDate;
};

} // namespace orvek
