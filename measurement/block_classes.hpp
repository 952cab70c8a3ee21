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

// The bytes of a list that may end it or one of its items: those up to
// the space, among them every blank and the zero byte, and the commas.
template <class Mask>
struct BasicListStops {
    Mask lows;
    Mask commas;
};
using ListStops = BasicListStops<unsigned>;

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

inline ListStops list_stops_plain(const char *block)
{
    ListStops stops{0, 0};
    for (unsigned i = 0; i < block_size; ++i) {
        stops.lows |= unsigned{static_cast<unsigned char>(block[i]) <= ' '} << i;
        stops.commas |= unsigned{block[i] == ','} << i;
    }
    return stops;
}

#ifdef __SSE2__
inline __m128i load_block(const char *block) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(block)); }

// Each byte of the block that is whitespace, as 0xFF.
inline __m128i blank_bytes(__m128i bytes)
{
    // \t \n \v \f \r are the five bytes from the tab on: adding 0x77
    // moves them to the five lowest signed bytes, -128 to -124, and no other.
    const __m128i from_tab = _mm_add_epi8(bytes, _mm_set1_epi8(0x77));
    const __m128i control = _mm_cmplt_epi8(from_tab, _mm_set1_epi8(-123));
    return _mm_or_si128(control, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')));
}

inline unsigned mask_of(__m128i bytes) { return static_cast<unsigned>(_mm_movemask_epi8(bytes)); }

inline BlockClasses classes_of(const char *block)
{
    const __m128i bytes = load_block(block);
    return {mask_of(blank_bytes(bytes)), mask_of(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(','))),
            mask_of(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()))};
}

inline ListStops list_stops(const char *block)
{
    const __m128i bytes = load_block(block);
    const __m128i lows = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(' ')), bytes);
    return {mask_of(lows), mask_of(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')))};
}
#else
inline BlockClasses classes_of(const char *block) { return classify_plain(block); }
inline ListStops list_stops(const char *block) { return list_stops_plain(block); }
#endif

// The list stops of the 32 bytes from bytes on, the second block's in bits
// 16 to 31.
inline ListStops list_stops_of_window(const char *bytes)
{
    const ListStops low = list_stops(bytes), high = list_stops(bytes + block_size);
    return {low.lows | high.lows << block_size, low.commas | high.commas << block_size};
}

} // namespace block_classes
