#pragma once

#include <QString>

namespace orvek {

// x with exactly d digits after the locale's decimal separator (d clamped to 0..18),
// halves away from zero, x taken to 15 significant digits, no thousands separators;
// exponent form when more than 15 digits stand before the separator.
QString FormatFixed(double x, int d);

// Same, with an explicit decimal separator (the locale-free core, for tests and CSV).
QString FormatFixed(double x, int d, QChar decimalSeparator);

} // namespace orvek
