// The readers of numbers from table cells on arbitrary bytes, under a C library locale
// with a decimal comma (as Qt leaves it when LANG names one): a text they accept is a
// plain decimal number and reads as the C locale's strtod reads it.
#include "common/LocaleRules.h"
#include "db/TableNumbers.h"

#include <QLocale>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

using namespace orvek;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

locale_t cLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

// The reference reading: the whole text by strtod in the C locale, or nullopt.
std::optional<double> reference(const std::string &text)
{
    if (text.empty())
        return std::nullopt;
    char *end = nullptr;
    const double value = strtod_l(text.c_str(), &end, cLocale());
    if (end != text.c_str() + text.size())
        return std::nullopt;
    return value;
}

bool sameNumber(double got, double expected)
{
    if (std::isnan(expected))
        return std::isnan(got);
    // Results below the smallest normal number may come out as zero.
    return got == expected || (got == 0 && std::fabs(expected) < 2.3e-308);
}

void checkLocaleText(const LocaleRules &rules, QByteArrayView bytes)
{
    const std::optional<double> parsed = rules.parseNumber(QString::fromLatin1(bytes));
    const std::optional<double> cell = numberFromText(rules, bytes);
    bool ascii = true;
    for (char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    check(cell.has_value() == (parsed.has_value() && ascii));
    if (!parsed)
        return;
    std::string plain;
    for (char c : bytes) {
        check((c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' || c == 'E'
              || QChar(QLatin1Char(c)) == rules.decimalSeparator);
        plain += QChar(QLatin1Char(c)) == rules.decimalSeparator ? '.' : c;
    }
    const std::optional<double> expected = reference(plain);
    check(expected && sameNumber(*parsed, *expected));
    if (cell) {
        check(sameNumber(*cell, *expected));
        // Held as a float only when one can hold it; else no value.
        const std::optional<float> held = measuredFloat(*cell);
        check(held.has_value() == (std::isfinite(*cell) && std::fabs(*cell) <= 3.4028234663852886e38));
        if (held)
            check(std::isfinite(*held) && *held == float(*cell));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    std::setlocale(LC_ALL, "pl_PL.UTF-8"); // stays "C" where that locale is missing
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const LocaleRules polish = LocaleRules::polish();
    static const LocaleRules english = LocaleRules::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkLocaleText(polish, bytes);
    checkLocaleText(english, bytes);

    // A numeric column's text: what Qt accepts, strtod reads alike.
    if (const std::optional<double> server = numberFromServerText(bytes)) {
        const std::string trimmed = bytes.toByteArray().trimmed().toStdString();
        const std::optional<double> expected = reference(trimmed);
        check(expected && sameNumber(*server, *expected));
        if (const std::optional<float> held = measuredFloat(*server))
            check(std::isfinite(*held));
    }
    return 0;
}
