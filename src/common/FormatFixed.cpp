#include "common/FormatFixed.h"

#include "common/LocaleRules.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace orvek {

namespace {

constexpr int kPrecision = 15;

QString exponentForm(const char *digits, int exponent, bool negative, QChar separator)
{
    std::string mantissa(digits, kPrecision);
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();
    QString text;
    if (negative)
        text += QLatin1Char('-');
    text += QLatin1Char(mantissa[0]);
    if (mantissa.size() > 1) {
        text += separator;
        text += QString::fromLatin1(mantissa.c_str() + 1);
    }
    text += QStringLiteral("E+") + QString::number(exponent);
    return text;
}

} // namespace

QString FormatFixed(double x, int d)
{
    return FormatFixed(x, d, LocaleRules::current().decimalSeparator);
}

QString FormatFixed(double x, int d, QChar separator)
{
    if (std::isnan(x))
        return QStringLiteral("NAN");
    if (std::isinf(x))
        return x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    d = std::clamp(d, 0, 18);
    const bool negative = std::signbit(x);

    // 15 significant digits: "d.dddddddddddddde+XXX"
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", kPrecision - 1, std::fabs(x));
    char digits[kPrecision];
    digits[0] = buffer[0];
    for (int i = 1; i < kPrecision; ++i)
        digits[i] = buffer[i + 1];
    const int exponent = std::atoi(buffer + kPrecision + 2);
    const bool zero = (x == 0.0);
    const int integerDigits = zero ? 1 : exponent + 1;
    if (integerDigits > kPrecision)
        return exponentForm(digits, exponent, negative, separator);

    // Result digits: integer part and d decimals, as one digit string scaled by 10^-d.
    const int keep = zero ? 0 : integerDigits + d; // significant digits kept from `digits`
    std::string result;
    if (keep > 0) {
        result.assign(digits, std::min(keep, kPrecision));
        if (keep > kPrecision)
            result.append(keep - kPrecision, '0');
    }
    bool roundUp = keep >= 0 && keep < kPrecision && !zero && digits[keep] >= '5';
    if (roundUp) {
        int i = int(result.size()) - 1;
        while (i >= 0 && result[i] == '9') {
            result[i] = '0';
            --i;
        }
        if (i >= 0)
            ++result[i];
        else
            result.insert(result.begin(), '1');
    }
    // Pad so that there is at least one integer digit.
    if (int(result.size()) < d + 1)
        result.insert(result.begin(), d + 1 - result.size(), '0');

    const bool allZero = result.find_first_not_of('0') == std::string::npos;
    QString text;
    if (negative && !allZero)
        text += QLatin1Char('-');
    text += QString::fromLatin1(result.c_str(), int(result.size() - d));
    if (d > 0) {
        text += separator;
        text += QString::fromLatin1(result.c_str() + result.size() - d, d);
    }
    return text;
}

} // namespace orvek
