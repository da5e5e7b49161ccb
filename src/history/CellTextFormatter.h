#pragma once

#include "common/LocaleRules.h"
#include "history/DateTimeText.h"
#include "history/FixedText.h"

namespace orvek {

// The number and date-time texts of the grids under one set of locale rules, with the
// caches that make walking millions of cells cheap. Gives the same texts as FormatFixed and
// LocaleRules::formatDateTime.
class CellTextFormatter {
public:
    explicit CellTextFormatter(const LocaleRules &rules = LocaleRules::current())
        : m_rules(rules), m_dateTime(rules)
    {
    }

    void appendDateTime(QString &out, NaiveSeconds seconds) { m_dateTime.append(out, seconds); }
    void appendFixed(QString &out, double x, int decimals) const
    {
        appendFormatFixed(out, x, decimals, m_rules.decimalSeparator);
    }

    // True while `rules` would give the same texts.
    bool follows(const LocaleRules &rules) const
    {
        return rules.decimalSeparator == m_rules.decimalSeparator
            && rules.shortDateFormat == m_rules.shortDateFormat
            && rules.longTimeFormat == m_rules.longTimeFormat && rules.locale == m_rules.locale;
    }

private:
    LocaleRules m_rules;
    DateTimeText m_dateTime;
};

} // namespace orvek
