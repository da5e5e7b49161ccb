#pragma once

#include <QString>
#include <cstdint>

namespace orvek {

// The three Polish forms of a counted noun: "1 wiersz", "2 wiersze", "5 wierszy".
struct CountNoun {
    const char *one;  // 1
    const char *few;  // 2–4, 22–24, … (not 12–14)
    const char *many; // 0, 5–21, 25–31, …
};

namespace nouns {
inline constexpr CountNoun rows{"wiersz", "wiersze", "wierszy"};
inline constexpr CountNoun files{"plik", "pliki", "plików"};
inline constexpr CountNoun devices{"urządzenie", "urządzenia", "urządzeń"};
} // namespace nouns

// Digits in groups of three, split by a no-break space: 440570 -> "440 570".
QString GroupedCount(std::int64_t n);
// The form of the noun that goes with n (the genitive plural also for negative counts).
QString CountForm(std::int64_t n, const CountNoun &noun);
// GroupedCount(n) + " " + CountForm(n, noun): "440 570 wierszy".
QString CountText(std::int64_t n, const CountNoun &noun);

} // namespace orvek
