#pragma once

#include <charconv>
#include <cstdio>
#include <string>

// value with `decimals` digits after a decimal point, whatever the C library's locale.
inline std::string fixedText(double value, int decimals)
{
    char text[64];
    const char *end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    return std::string(text, std::size_t(end - text));
}

// Prints "BENCH <name> <value>" with a decimal point, whatever the C library's locale.
inline void printBench(const char *name, double value, int decimals)
{
    std::printf("BENCH %s %s\n", name, fixedText(value, decimals).c_str());
    std::fflush(stdout);
}
