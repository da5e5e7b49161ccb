#pragma once

namespace orvek {

// Where a cell's text comes from, which decides how CSV files and copies frame it.
enum class CellText {
    Formatted, // written by the program itself: headers, numbers, dates, "- "
    Outside,   // a text from the device list or the table, as it stands
};

// The apostrophe put in front of an outside text that a spreadsheet would take for a
// formula: one that begins with "=", "+", "-", "@", a tab or a carriage return.
inline constexpr char FormulaGuard = '\'';

constexpr bool startsLikeFormula(char16_t first)
{
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
}

} // namespace orvek
