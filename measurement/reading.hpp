#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The value glibc's strtod gives for the longest number at the start of
// text; none when there is none.
std::optional<double> to_number(std::string_view text);

// The same, 0.0 when there is none.
inline double to_reading(std::string_view text) { return to_number(text).value_or(0.0); }

namespace meter_reading {

inline constexpr double powers_of_ten[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The top n of eight bytes, for n from 0 to 8.
inline constexpr auto top_bytes = [] {
    std::array<std::uint64_t, 9> masks{};
    for (unsigned n = 1; n <= 8; ++n)
        masks[n] = ~std::uint64_t{0} << (64 - 8 * n);
    return masks;
}();

#ifdef __SSE2__
// 8 bytes from at into the low half, zeros in the high half.
inline __m128i load_eight(const void *at) { return _mm_loadl_epi64(static_cast<const __m128i *>(at)); }

// A meter's reading such as 195.23 or -3.5: a sign, then one to eight
// bytes of digits with at most one point among them, taken all at once in
// the 8 bytes that end with the text. With at most eight digits, the
// digits as an integer and the power of ten are both exact doubles, so one
// division rounds as strtod does. False for any other text. The 8 bytes
// before the text's end and the byte at text are read whatever size is.
[[gnu::always_inline]] inline bool short_reading(const char *text, std::size_t size, double &value)
{
    const bool negative = *text == '-';
    const std::size_t digits_and_point = size - negative;
    if (digits_and_point - 1 >= 8)
        return false;
    const char *const eight = text + size - 8;
    // Each byte less '0', the text in the top bytes of the eight and its
    // last byte at the top; zeros below it stand as leading zeros.
    __m128i digits =
        _mm_and_si128(_mm_sub_epi8(load_eight(eight), _mm_set1_epi8('0')), load_eight(&top_bytes[digits_and_point]));
    // The bytes that are not a digit's value, 0 to 9.
    const unsigned others =
        ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(digits, _mm_set1_epi8(9)), digits))) &
        0xFF;
    unsigned decimals = 0;
    if (others != 0) {
        // Only a point may be among the digits, and not alone.
        const auto point = static_cast<unsigned>(std::countr_zero(others));
        if ((others & (others - 1)) != 0 || eight[point] != '.' || digits_and_point == 1)
            return false;
        // The digits before the point close up over it.
        decimals = 7 - point;
        const __m128i after_point = load_eight(&top_bytes[decimals]);
        digits =
            _mm_or_si128(_mm_and_si128(digits, after_point), _mm_andnot_si128(after_point, _mm_slli_epi64(digits, 8)));
    }
    // Pairs, then fours, from multiply-adds of 16-bit lanes, the first
    // digit the most significant.
    const __m128i pairs =
        _mm_madd_epi16(_mm_unpacklo_epi8(digits, _mm_setzero_si128()), _mm_set_epi16(1, 10, 1, 10, 1, 10, 1, 10));
    const __m128i fours = _mm_madd_epi16(_mm_packs_epi32(pairs, pairs), _mm_set_epi16(1, 100, 1, 100, 1, 100, 1, 100));
    const int number = _mm_cvtsi128_si32(fours) * 10000 + _mm_cvtsi128_si32(_mm_srli_si128(fours, 4));
    value = number / powers_of_ten[decimals];
    if (negative)
        value = -value;
    return true;
}
#else
inline bool short_reading(const char *, std::size_t, double &) { return false; }
#endif

// Any text that short_reading does not take. Apart from it, so that the
// common path keeps clear of this one's registers.
template <class NoNumber>
[[gnu::noinline]] double other_reading(std::string_view text, NoNumber no_number)
{
    const std::optional<double> number = to_number(text);
    if (!number || std::isnan(*number))
        no_number();
    return number.value_or(0.0);
}

} // namespace meter_reading

// to_reading, for text whose last 8 bytes may reach up to 8 readable bytes
// of any value before it, as in the reader's buffer: a meter's short
// reading then converts in a few SSE2 steps. Calls no_number() when the
// text holds no number at its start, or reads nan.
template <class NoNumber>
[[gnu::always_inline]] inline double to_padded_reading(std::string_view text, NoNumber no_number)
{
    double value;
    if (meter_reading::short_reading(text.data(), text.size(), value))
        return value;
    return meter_reading::other_reading(text, no_number);
}
