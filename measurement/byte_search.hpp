#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Searches that the reader runs over every byte of the export: a plain
// version of each, which says what it finds, and one that looks at sixteen
// bytes at a time where the host has SSE2, as both of our builds do.
namespace byte_search {

// The bytes that end a token, as isspace gives them in the C locale.
constexpr std::array<bool, 256> whitespace = [] {
    std::array<bool, 256> table{};
    for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'})
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

inline bool is_space(char c) { return whitespace[static_cast<unsigned char>(c)]; }

// The index of the first whitespace byte of text at or after pos, or its size.
inline std::size_t find_space_plain(std::string_view text, std::size_t pos)
{
    while (pos < text.size() && !is_space(text[pos]))
        ++pos;
    return pos;
}

// The commas and zero bytes among the sixteen bytes of text from pos (fewer
// at its end): bit i is set when byte pos + i is one.
inline unsigned commas_or_zeros_plain(std::string_view text, std::size_t pos)
{
    unsigned mask = 0;
    for (std::size_t i = 0; i < 16 && pos + i < text.size(); ++i)
        if (text[pos + i] == ',' || text[pos + i] == '\0')
            mask |= 1u << i;
    return mask;
}

#ifdef __SSE2__
inline __m128i load16(const char *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }

inline std::size_t first_set(int mask)
{
    return static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
}

inline std::size_t find_space(std::string_view text, std::size_t pos)
{
    const __m128i tab = _mm_set1_epi8('\t'), four = _mm_set1_epi8(4), blank = _mm_set1_epi8(' ');
    for (; pos + 16 <= text.size(); pos += 16) {
        const __m128i bytes = load16(text.data() + pos);
        // \t \n \v \f \r are the five bytes from the tab on.
        const __m128i from_tab = _mm_sub_epi8(bytes, tab);
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(from_tab, four), from_tab);
        const int mask = _mm_movemask_epi8(_mm_or_si128(control, _mm_cmpeq_epi8(bytes, blank)));
        if (mask != 0)
            return pos + first_set(mask);
    }
    return find_space_plain(text, pos);
}

inline int commas_or_zeros_at(const char *p)
{
    const __m128i bytes = load16(p);
    return _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')), _mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
}

inline unsigned commas_or_zeros(std::string_view text, std::size_t pos)
{
    const std::size_t left = text.size() - pos;
    if (left >= 16)
        return static_cast<unsigned>(commas_or_zeros_at(text.data() + pos));
    // No load reads past the text: the last sixteen bytes, or a copy.
    if (text.size() >= 16)
        return static_cast<unsigned>(commas_or_zeros_at(text.data() + text.size() - 16)) >> (16 - left);
    char last[16];
    std::memset(last, 'x', sizeof last);
    std::memcpy(last, text.data() + pos, left);
    return static_cast<unsigned>(commas_or_zeros_at(last));
}
#else
inline std::size_t find_space(std::string_view text, std::size_t pos) { return find_space_plain(text, pos); }
inline unsigned commas_or_zeros(std::string_view text, std::size_t pos) { return commas_or_zeros_plain(text, pos); }
#endif

} // namespace byte_search
