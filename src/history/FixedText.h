#pragma once


namespace orvek {

// The text FormatFixed(x, d, separator) gives, in ASCII with a one-byte separator, without
// temporary strings (for formatting millions of cells): writes at most FixedCharsMax bytes
// to out and returns their count.
inline constexpr int FixedCharsMax = 48;
int formatFixedChars(char *out, double x, int d, char separator);

} // namespace orvek
