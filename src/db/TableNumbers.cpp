/*
 * Turns cell bytes into numbers, by locale rules or by the server's notation, and narrows the
 * result to a float.
 */
#include "db/TableNumbers.h"

#include <QByteArray>
#include <cmath>
#include <limits>

namespace orvek {

std::optional<double> numberFromText(const LocaleRules &rules, QByteArrayView text)
{
    char16_t wide[65];
    if (text.isEmpty() || text.size() > 64)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Bytes below 0x80 have the same value in UTF-16, so each can be widened alone; a text
        // with any other byte is refused.
        if (c >= 0x80)
            return std::nullopt;
        wide[i] = c;
    }
    return rules.parseNumber(QStringView(wide, text.size()));
}

std::optional<double> numberFromServerText(QByteArrayView text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt; // QByteArray::toDouble takes blanks alone for zero
    bool ok = false;
    const double value = QByteArray::fromRawData(text.data(), text.size()).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<float> measuredFloat(double number)
{
    // Checked before the cast, because converting a double outside float's range is undefined:
    // 1e39 gives nullopt.
    if (!std::isfinite(number) || std::fabs(number) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(number);
}

} // namespace orvek
