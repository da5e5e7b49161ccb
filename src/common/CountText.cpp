/*
 * Writes counts for Polish messages: grouped digits, then the noun form chosen from the last one
 * and two digits.
 */
#include "common/CountText.h"

namespace orvek {

QString GroupedCount(std::int64_t n)
{
    // Adding 1 before negating keeps the lowest 64-bit value from overflowing: -5 gives 4, then 5
    // unsigned.
    const QString digits = QString::number(n < 0 ? -(n + 1) + std::uint64_t(1) : std::uint64_t(n));
    QString text = n < 0 ? QStringLiteral("-") : QString();
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // 440570 gets its break at i = 3, where three digits remain.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += QChar(0x00A0);
        text += digits[i];
    }
    return text;
}

QString CountForm(std::int64_t n, const CountNoun &noun)
{
    if (n == 1)
        return QString::fromUtf8(noun.one);
    const std::int64_t lastTwo = n % 100;
    const std::int64_t last = n % 10;
    if (n > 0 && last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return QString::fromUtf8(noun.few);
    return QString::fromUtf8(noun.many);
}

QString CountText(std::int64_t n, const CountNoun &noun)
{
    return GroupedCount(n) + QLatin1Char(' ') + CountForm(n, noun);
}

} // namespace orvek
