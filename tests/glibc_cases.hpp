#pragma once

#include <cstdint>

// A reading text, the bits of the double that glibc's strtod gives for it,
// the line that glibc's printf("%lf") makes of that double, and whether
// strtod found a number at the text's start.
struct GlibcCase {
    const char *text;
    std::uint64_t bits;
    const char *printed;
    bool number;
};

inline constexpr GlibcCase glibc_cases[] = {
#include "glibc_expected.inc"
};
