#pragma once

#include <cstdint>

// A reading text, the bits of the double that glibc's strtod gives for it,
// and the line that glibc's printf("%lf") makes of that double.
struct GlibcCase {
    const char *text;
    std::uint64_t bits;
    const char *printed;
};

inline constexpr GlibcCase glibc_cases[] = {
#include "glibc_expected.inc"
};
