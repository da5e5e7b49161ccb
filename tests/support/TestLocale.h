#pragma once

namespace orvek::test {

// Pins the Polish rules: decimal comma, dd.MM.yyyy, HH:mm:ss.
void pinPolishLocale();
// Pins an English (decimal point) locale, for the other side of locale-dependent cases.
void pinEnglishLocale();

} // namespace orvek::test
