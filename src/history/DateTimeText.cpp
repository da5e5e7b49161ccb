/*
 * Turns an instant into encoded date and time text. The constructor compiles the time format once
 * into tokens and encodes their fixed parts. prepare() then caches the encoded date of the
 * instant's day and returns an upper bound of bytes, and write() copies that date and fills in the
 * tokens. write() does not check the cached date, so prepare() must come first with an instant of
 * the same day. append() does both steps, or asks QLocale when the format did not compile.
 */
#include "history/DateTimeText.h"

#include <cstring>

namespace orvek {

namespace {

constexpr qint64 kSecondsPerDay = 86400;

// Holds for 0 to 99 only: 7 gives "7", or "07" with twoDigits.
char *putNumber(char *out, int value, bool twoDigits)
{
    if (twoDigits || value >= 10)
        *out++ = char('0' + value / 10);
    *out++ = char('0' + value % 10);
    return out;
}

// Rounds down where plain division rounds towards zero: for -1 and 86400 the quotient is 0 with
// remainder -1, so the result is -1, the day before day 0.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

DateTimeText::DateTimeText(const LocaleRules &rules, TextEncoder encode) : m_rules(rules), m_encode(encode)
{
    m_timeCompiled = compileTime(rules.longTimeFormat, m_timeTokens);
    for (TimeToken &token : m_timeTokens) {
        token.encoded = m_encode(token.literal);
        // Two bytes is the most putNumber() writes for a field, so the sum bounds every time of
        // day.
        m_timeBytesMax += token.kind == TimeToken::Literal ? std::size_t(token.encoded.size()) : 2;
    }
}

// Accepts H, HH, h, hh (24-hour clock: only without an AM/PM field, which is refused
// anyway), m, mm, s, ss, quoted text and characters that are not letters.
bool DateTimeText::compileTime(const QString &format, std::vector<TimeToken> &tokens)
{
    tokens.clear();
    auto literal = [&tokens](QString text) {
        // Neighbouring literals are merged, so write() copies each fixed stretch at once.
        if (!tokens.empty() && tokens.back().kind == TimeToken::Literal)
            tokens.back().literal += text;
        else
            tokens.push_back({TimeToken::Literal, std::move(text), {}});
    };
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = format[i];
        if (c == u'\'') {
            if (i + 1 < n && format[i + 1] == u'\'') {
                literal(QStringLiteral("'"));
                i += 2;
                continue;
            }
            const qsizetype close = format.indexOf(u'\'', i + 1);
            if (close < 0)
                return false;
            literal(format.mid(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        if (!c.isLetter()) {
            literal(QString(c));
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < n && format[i + run] == c)
            ++run;
        // A longer run, like an unknown letter below, sends the whole time format to QLocale.
        if (run > 2)
            return false;
        TimeToken::Kind kind;
        if (c == u'H' || c == u'h')
            kind = run == 2 ? TimeToken::Hour2 : TimeToken::Hour;
        else if (c == u'm')
            kind = run == 2 ? TimeToken::Minute2 : TimeToken::Minute;
        else if (c == u's')
            kind = run == 2 ? TimeToken::Second2 : TimeToken::Second;
        else
            return false;
        tokens.push_back({kind, {}, {}});
        i += run;
    }
    return true;
}

void DateTimeText::cacheDate(NaiveSeconds seconds)
{
    const qint64 day = floorDiv(seconds, kSecondsPerDay);
    // Day 0 is a real day and also the initial m_cachedDay, so the flag is needed to tell an empty
    // cache from a match.
    if (!m_haveCachedDay || day != m_cachedDay) {
        const QDateTime naive = naiveFromSeconds(seconds);
        m_cachedDate = m_encode(m_rules.locale.toString(naive.date(), m_rules.shortDateFormat) + QLatin1Char(' '));
        m_cachedDay = day;
        m_haveCachedDay = true;
    }
}

std::size_t DateTimeText::prepare(NaiveSeconds seconds)
{
    if (!m_timeCompiled)
        return 0;
    cacheDate(seconds);
    return std::size_t(m_cachedDate.size()) + m_timeBytesMax;
}

char *DateTimeText::write(char *out, NaiveSeconds seconds) const
{
    // Within 0 to 86399 for negative instants too: -1 gives -1 + 86400 = 86399, written as 23, 59
    // and 59.
    const int secondOfDay = int(seconds - floorDiv(seconds, kSecondsPerDay) * kSecondsPerDay);
    std::memcpy(out, m_cachedDate.constData(), std::size_t(m_cachedDate.size()));
    out += m_cachedDate.size();
    const int hour = secondOfDay / 3600;
    const int minute = secondOfDay / 60 % 60;
    const int second = secondOfDay % 60;
    for (const TimeToken &token : m_timeTokens) {
        switch (token.kind) {
        case TimeToken::Literal:
            std::memcpy(out, token.encoded.constData(), std::size_t(token.encoded.size()));
            out += token.encoded.size();
            break;
        case TimeToken::Hour: out = putNumber(out, hour, false); break;
        case TimeToken::Hour2: out = putNumber(out, hour, true); break;
        case TimeToken::Minute: out = putNumber(out, minute, false); break;
        case TimeToken::Minute2: out = putNumber(out, minute, true); break;
        case TimeToken::Second: out = putNumber(out, second, false); break;
        case TimeToken::Second2: out = putNumber(out, second, true); break;
        }
    }
    return out;
}

void DateTimeText::append(std::string &out, NaiveSeconds seconds)
{
    if (const std::size_t room = prepare(seconds)) {
        const std::size_t at = out.size();
        out.resize(at + room);
        // prepare() gives an upper bound, so the string is cut back to where write() stopped; a
        // one-digit hour leaves a byte over.
        out.resize(std::size_t(write(out.data() + at, seconds) - out.data()));
        return;
    }
    // prepare() returned before caching the date, so it has to be done here.
    cacheDate(seconds);
    out.append(m_cachedDate.constData(), std::size_t(m_cachedDate.size()));
    const QByteArray time = m_encode(m_rules.locale.toString(naiveFromSeconds(seconds).time(),
                                                             m_rules.longTimeFormat));
    out.append(time.constData(), std::size_t(time.size()));
}

} // namespace orvek
