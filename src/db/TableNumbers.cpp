#include "db/TableNumbers.h"

#include <QByteArray>

namespace orvek {

std::optional<float> numberFromText(const LocaleRules &rules, QByteArrayView text)
{
    char16_t wide[65];
    if (text.isEmpty() || text.size() > 64)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80)
            return std::nullopt;
        wide[i] = c;
    }
    const std::optional<double> value = rules.parseNumber(QStringView(wide, text.size()));
    if (!value)
        return std::nullopt;
    return float(*value);
}

std::optional<float> numberFromServerText(QByteArrayView text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt; // QByteArray::toDouble takes blanks alone for zero
    bool ok = false;
    const double value = QByteArray::fromRawData(text.data(), text.size()).toDouble(&ok);
    return ok ? std::optional<float>(float(value)) : std::nullopt;
}

} // namespace orvek
