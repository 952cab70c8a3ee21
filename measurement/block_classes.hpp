#pragma once

#include <array>
#include <cstdint>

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

inline BlockClasses classify(const char *block)
{
    const __m128i bytes = load_block(block);
    return {mask_of(blank_bytes(bytes)), mask_of(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(','))),
            mask_of(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()))};
}
#else
inline BlockClasses classify(const char *block) { return classify_plain(block); }
#endif

// The blank and comma masks of count blocks from blocks on, or of those
// before the first block that holds a zero byte. Returns how many.
inline unsigned classify_blocks(const char *blocks, unsigned count, std::uint16_t *blanks, std::uint16_t *commas)
{
#ifdef __SSE2__
    // Zero bytes are rare: they are looked for once, over all the blocks.
    __m128i zeros = _mm_setzero_si128();
#pragma GCC unroll 4
    for (unsigned i = 0; i < count; ++i) {
        const __m128i bytes = load_block(blocks + std::size_t{i} * block_size);
        blanks[i] = static_cast<std::uint16_t>(mask_of(blank_bytes(bytes)));
        commas[i] = static_cast<std::uint16_t>(mask_of(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(','))));
        zeros = _mm_or_si128(zeros, _mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
    }
    if (mask_of(zeros) == 0)
        return count;
#endif
    for (unsigned i = 0; i < count; ++i) {
        const BlockClasses classes = classify(blocks + std::size_t{i} * block_size);
        if (classes.zeros != 0)
            return i;
        blanks[i] = static_cast<std::uint16_t>(classes.blanks);
        commas[i] = static_cast<std::uint16_t>(classes.commas);
    }
    return count;
}

} // namespace block_classes
