/*
 * Formats doubles as fixed-point text by working on decimal digits rather than on the binary
 * value. formatFixedChars takes 15 significant digits from std::to_chars, rounds that digit string
 * to d decimals and places the separator; the QString overloads wrap it.
 */
#include "common/FormatFixed.h"

#include "common/LocaleRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace orvek {

namespace {

constexpr int kPrecision = 15;

int put(char *out, const char *text)
{
    const int n = int(std::strlen(text));
    std::memcpy(out, text, std::size_t(n));
    return n;
}

int exponentForm(char *out, const char *digits, int exponent, bool negative, char separator)
{
    // Trailing zeros are dropped: 1.23e17 becomes 1.23E+17 with '.' as separator.
    int length = kPrecision;
    while (length > 1 && digits[length - 1] == '0')
        --length;
    char *p = out;
    if (negative)
        *p++ = '-';
    *p++ = digits[0];
    if (length > 1) {
        *p++ = separator;
        std::memcpy(p, digits + 1, std::size_t(length - 1));
        p += length - 1;
    }
    *p++ = 'E';
    *p++ = '+';
    p = std::to_chars(p, p + 8, exponent).ptr;
    return int(p - out);
}

} // namespace

int formatFixedChars(char *out, double x, int d, char separator)
{
    if (std::isnan(x))
        return put(out, "NAN");
    if (std::isinf(x))
        return put(out, x < 0 ? "-INF" : "INF");
    d = std::clamp(d, 0, 18);
    const bool negative = std::signbit(x);

    // 15 significant digits, "d.dddddddddddddde+XX", rounded as printf does.
    char buffer[64];
    // Rounding to 15 digits first makes 1.005 exactly 100500000000000, so two decimals give 1.01
    // although the stored double lies slightly below 1.005.
    const auto converted = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x),
                                         std::chars_format::scientific, kPrecision - 1);
    char digits[kPrecision];
    digits[0] = buffer[0];
    for (int i = 1; i < kPrecision; ++i)
        digits[i] = buffer[i + 1];
    // Skips 15 digits, the point and the 'e'. from_chars accepts '-' but not '+', hence the step
    // below.
    const char *exponentText = buffer + kPrecision + 2;
    if (*exponentText == '+')
        ++exponentText;
    int exponent = 0;
    std::from_chars(exponentText, converted.ptr, exponent);
    const bool zero = (x == 0.0);
    const int integerDigits = zero ? 1 : exponent + 1;
    if (integerDigits > kPrecision)
        return exponentForm(out, digits, exponent, negative, separator);

    // Integer part and d decimals as one digit string, scaled by 10^-d; room in front for a
    // carry and for the zeros that give at least one integer digit.
    char result[64];
    constexpr int kRoom = 24;
    // At most 15 + 18 digits follow, ending at 57 of 64; padding needs at most 19 places in front.
    int begin = kRoom;
    int end = kRoom;
    // Count of leading digits that survive. It is 0 when the first digit only decides the rounding
    // (0.05 with d = 1 gives 0.1), and negative when the value is too small even for that.
    const int keep = zero ? 0 : integerDigits + d;
    if (keep > 0) {
        const int copied = std::min(keep, kPrecision);
        std::memcpy(result + end, digits, std::size_t(copied));
        end += copied;
        for (int i = kPrecision; i < keep && i < kPrecision + 18; ++i)
            result[end++] = '0';
    }
    if (keep >= 0 && keep < kPrecision && !zero && digits[keep] >= '5') {
        int i = end - 1;
        // The carry runs through nines: 9.96 with d = 1 keeps "99", turns it into "00" and puts a
        // 1 in front, giving 10.0.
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

    // Drops the minus from a value that rounds to zero: -0.04 with d = 1 gives 0.0.
    const bool allZero = std::all_of(result + begin, result + end, [](char c) { return c == '0'; });
    char *p = out;
    if (negative && !allZero)
        *p++ = '-';
    const int integerLength = end - begin - d;
    std::memcpy(p, result + begin, std::size_t(integerLength));
    p += integerLength;
    if (d > 0) {
        *p++ = separator;
        std::memcpy(p, result + end - d, std::size_t(d));
        p += d;
    }
    return int(p - out);
}

QString FormatFixed(double x, int d)
{
    return FormatFixed(x, d, LocaleRules::current().decimalSeparator);
}

QString FormatFixed(double x, int d, QChar separator)
{
    char text[FixedCharsMax];
    // Formatted with '.' first, since a QChar separator may not fit into one byte.
    QString result = QString::fromLatin1(text, formatFixedChars(text, x, d, '.'));
    if (separator != QLatin1Char('.'))
        result.replace(QLatin1Char('.'), separator);
    return result;
}

} // namespace orvek
