/*
 * Formats a double with a fixed number of decimals by working on its decimal digits. The number is
 * first rounded to 15 significant digits; these are cut at the last wanted decimal, rounded half
 * up with carry, padded with zeros and split by the separator. Numbers with more than 15 integer
 * digits get an exponent form, NaN and infinities fixed words.
 */
#include "history/FixedText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace orvek {

namespace {

constexpr int kPrecision = 15;

void appendExponentForm(QString &out, const char *digits, int exponent, bool negative, QChar separator)
{
    int length = kPrecision;
    while (length > 1 && digits[length - 1] == '0')
        --length;
    if (negative)
        out += QLatin1Char('-');
    out += QLatin1Char(digits[0]);
    if (length > 1) {
        out += separator;
        out += QLatin1StringView(digits + 1, length - 1);
    }
    // The plus is fixed because only exponents of 15 and more come here.
    out += QLatin1StringView("E+");
    out += QString::number(exponent);
}

} // namespace

void appendFormatFixed(QString &out, double x, int d, QChar separator)
{
    if (std::isnan(x)) {
        out += QLatin1StringView("NAN");
        return;
    }
    if (std::isinf(x)) {
        out += x < 0 ? QLatin1StringView("-INF") : QLatin1StringView("INF");
        return;
    }
    d = std::clamp(d, 0, 18);
    const bool negative = std::signbit(x);

    // 15 significant digits, "d.dddddddddddddde+XX", rounded as printf does.
    char buffer[64];
    const auto converted = std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(x),
                                         std::chars_format::scientific, kPrecision - 1);
    *converted.ptr = '\0';
    char digits[kPrecision];
    digits[0] = buffer[0];
    for (int i = 1; i < kPrecision; ++i)
        digits[i] = buffer[i + 1];
    int exponent = 0;
    // from_chars accepts a minus sign but no plus, so a plus is skipped.
    std::from_chars(buffer + kPrecision + 2 + (buffer[kPrecision + 2] == '+' ? 1 : 0), converted.ptr,
                    exponent);
    const bool zero = (x == 0.0);
    const int integerDigits = zero ? 1 : exponent + 1;
    if (integerDigits > kPrecision) {
        appendExponentForm(out, digits, exponent, negative, separator);
        return;
    }

    // Integer part and d decimals as one digit string, scaled by 10^-d; leading room for a
    // carry and for the zeros that give at least one integer digit.
    char result[64];
    constexpr int kRoom = 24;
    int begin = kRoom;
    int end = kRoom;
    // 1234.5 with d = 2 keeps 4 + 2 = 6 digits, 123450. A negative count means the number is too
    // small to round up and gives only zeros.
    const int keep = zero ? 0 : integerDigits + d;
    if (keep > 0) {
        const int copied = std::min(keep, kPrecision);
        std::copy(digits, digits + copied, result + end);
        end += copied;
        for (int i = kPrecision; i < keep && i < kPrecision + 18; ++i)
            result[end++] = '0';
    }
    // 9.996 with d = 2 keeps 999; the next digit 6 turns it into 000 and the carry puts a 1 in
    // front, giving 10.00. With keep 0 nothing is copied yet, so 0.05 with d = 1 becomes a lone 1,
    // padded below to 0.1.
    if (keep >= 0 && keep < kPrecision && !zero && digits[keep] >= '5') {
        int i = end - 1;
        while (i >= begin && result[i] == '9') {
            result[i] = '0';
            --i;
        }
        if (i >= begin)
            ++result[i];
        else
            result[--begin] = '1';
    }
    while (end - begin < d + 1 && begin > 0)
        result[--begin] = '0';

    const bool allZero = std::all_of(result + begin, result + end, [](char c) { return c == '0'; });
    // -0.004 with d = 2 comes out as 0.00, without a sign.
    if (negative && !allZero)
        out += QLatin1Char('-');
    out += QLatin1StringView(result + begin, end - begin - d);
    if (d > 0) {
        out += separator;
        out += QLatin1StringView(result + end - d, d);
    }
}

} // namespace orvek
