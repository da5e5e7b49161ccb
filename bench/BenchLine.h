#pragma once

#include <charconv>
#include <cstdio>

// Prints "BENCH <name> <value>" with a decimal point, whatever the C library's locale.
inline void printBench(const char *name, double value, int decimals)
{
    char text[64];
    char *end = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, decimals).ptr;
    *end = '\0';
    std::printf("BENCH %s %s\n", name, text);
    std::fflush(stdout);
}
