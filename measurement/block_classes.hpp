#pragma once

#include <array>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The bytes that the reader acts on, found sixteen at a time: bit i of a
// mask stands for byte i of the block.
struct BlockClasses {
    unsigned blanks; // whitespace, as isspace gives it in the C locale
    unsigned commas;
    unsigned zeros; // zero bytes, which end a list's text
};

namespace block_classes {

constexpr unsigned block_size = 16;

constexpr std::array<bool, 256> whitespace = [] {
    std::array<bool, 256> table{};
    for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'})
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

// A byte at a time: what the fast version must find.
inline BlockClasses classify_plain(const char *block)
{
    BlockClasses classes{0, 0, 0};
    for (unsigned i = 0; i < block_size; ++i) {
        classes.blanks |= unsigned{whitespace[static_cast<unsigned char>(block[i])]} << i;
        classes.commas |= unsigned{block[i] == ','} << i;
        classes.zeros |= unsigned{block[i] == '\0'} << i;
    }
    return classes;
}

#ifdef __SSE2__
inline BlockClasses classify(const char *block)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block));
    // \t \n \v \f \r are the five bytes from the tab on: adding 0x77
    // moves them to the five lowest signed bytes, -128 to -124, and no other.
    const __m128i from_tab = _mm_add_epi8(bytes, _mm_set1_epi8(0x77));
    const __m128i control = _mm_cmplt_epi8(from_tab, _mm_set1_epi8(-123));
    const __m128i blank = _mm_or_si128(control, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')));
    const __m128i comma = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(','));
    const __m128i zero = _mm_cmpeq_epi8(bytes, _mm_setzero_si128());
    return {static_cast<unsigned>(_mm_movemask_epi8(blank)), static_cast<unsigned>(_mm_movemask_epi8(comma)),
            static_cast<unsigned>(_mm_movemask_epi8(zero))};
}
#else
inline BlockClasses classify(const char *block) { return classify_plain(block); }
#endif

} // namespace block_classes
