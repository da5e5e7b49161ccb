#pragma once

#include <cstddef>

namespace orvek {

// Where a cell's text comes from, which decides how CSV files and copies frame it.
enum class CellText {
    Formatted, // written by the program itself: headers, numbers, dates, "- "
    Outside,   // a text from the device list or the table, as it stands
};

// The apostrophe put in front of an outside text that a spreadsheet would take for a
// formula.
inline constexpr char FormulaGuard = '\'';

// True for a text that begins with "=", "+", "-", "@", a tab or a carriage return, except
// a plain negative number ("-67", "-5,00"), which a spreadsheet reads as the number.
// Char: the bytes of an encoded text (the characters looked at are ASCII) or UTF-16 units.
template <typename Char>
constexpr bool needsFormulaGuard(const Char *text, std::size_t length)
{
    if (length == 0)
        return false;
    const char32_t first = char32_t(text[0]);
    if (first == U'-' && length > 1) {
        for (std::size_t i = 1; i < length; ++i) {
            const char32_t c = char32_t(text[i]);
            if (!((c >= U'0' && c <= U'9') || c == U',' || c == U'.'))
                return true;
        }
        return false;
    }
    return first == U'=' || first == U'+' || first == U'-' || first == U'@' || first == U'\t' || first == U'\r';
}

} // namespace orvek
