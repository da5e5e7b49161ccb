#pragma once

#include <QString>

namespace orvek {

// x with exactly d digits after the locale's decimal separator (d clamped to 0..18),
// halves away from zero, x taken to 15 significant digits, no thousands separators;
// exponent form when more than 15 digits stand before the separator.
QString FormatFixed(double x, int d);

// Same, with an explicit decimal separator.
QString FormatFixed(double x, int d, QChar decimalSeparator);

// The same text in ASCII with a one-byte separator, without temporary strings (for
// formatting millions of cells): writes at most FixedCharsMax bytes, returns their count.
inline constexpr int FixedCharsMax = 48;
int formatFixedChars(char *out, double x, int d, char separator);

} // namespace orvek
