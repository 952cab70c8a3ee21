#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

// The value C99 strtod gives for the longest number at the start of text,
// 0.0 when there is none.
double to_reading(std::string_view text);

namespace meter_reading {

inline constexpr double powers_of_ten[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

constexpr std::uint64_t bytes_of(unsigned char c) { return 0x0101010101010101u * c; }

// The value of four digits, 0 to 9 in the bytes of word, the first the
// most significant: pairs, then the four, in 32-bit steps.
inline std::uint32_t four_digits(std::uint32_t word)
{
    const std::uint32_t pairs = (word * 10 + (word >> 8)) & 0x00FF00FF; // in bytes 0 and 2
    // The first pair times 100 and the second, added in bits 16 and up.
    return (pairs * (100u << 16 | 1)) >> 16;
}

// The place of the lowest bit set in a word that is not 0, in 32-bit steps
// where the machine's words are 32 bits, which have no 64-bit count.
inline unsigned lowest_bit(std::uint64_t word)
{
    if constexpr (sizeof(std::size_t) < sizeof word) {
        const auto low = static_cast<std::uint32_t>(word);
        return low != 0 ? static_cast<unsigned>(std::countr_zero(low))
                        : 32 + static_cast<unsigned>(std::countr_zero(static_cast<std::uint32_t>(word >> 32)));
    }
    return static_cast<unsigned>(std::countr_zero(word));
}

// The top n bytes of a word, for n from 0 to 8.
inline constexpr auto top_bytes = [] {
    std::array<std::uint64_t, 9> masks{};
    for (unsigned n = 1; n <= 8; ++n)
        masks[n] = ~std::uint64_t{0} << (64 - 8 * n);
    return masks;
}();

// A meter's reading such as 195.23 or -3.5: a sign, then one to eight
// bytes of digits with at most one point among them, taken all at once in
// the word that ends with the text. With at most eight digits, the digits
// as an integer and the power of ten are both exact doubles, so one
// division rounds as strtod does. False for any other text. The 8 bytes
// before the text's end and the byte at text are read whatever size is.
[[gnu::always_inline]] inline bool short_reading(const char *text, std::size_t size, double &value)
{
    const bool negative = *text == '-';
    const std::size_t digits_and_point = size - negative;
    if (digits_and_point - 1 >= 8)
        return false;
    std::uint64_t word;
    std::memcpy(&word, text + size - sizeof word, sizeof word);
    // Digits to their values with no borrow between bytes; the text in the
    // top bytes, its last byte at the top, zeros below it as leading zeros.
    word = (word ^ bytes_of('0')) & top_bytes[digits_and_point];
    // Each byte that is not a digit's value, 0 to 9, gets its top bit set;
    // one past 0x89 may also carry into the next byte, which sets no more
    // than a second byte that cannot be the only one.
    const std::uint64_t others = ((word + bytes_of(0x76)) | word) & bytes_of(0x80);
    unsigned decimals = 0;
    if (others != 0) {
        // Only a point may be among the digits, and not alone.
        const unsigned point = lowest_bit(others) / 8;
        if ((others & (others - 1)) != 0 || text[size - sizeof word + point] != '.' || digits_and_point == 1)
            return false;
        // The digits before the point close up over it.
        decimals = 7 - point;
        const std::uint64_t after_point = top_bytes[decimals];
        word = (word & after_point) | (word << 8 & ~after_point);
    }
    const std::uint32_t number =
        four_digits(static_cast<std::uint32_t>(word)) * 10000 + four_digits(static_cast<std::uint32_t>(word >> 32));
    value = static_cast<std::int32_t>(number) / powers_of_ten[decimals];
    if (negative)
        value = -value;
    return true;
}

} // namespace meter_reading

// The same, for text with 8 readable bytes of any value before it and one
// after it, as in the reader's buffer: a meter's short reading then
// converts in a few word-wide steps.
[[gnu::always_inline]] inline double to_padded_reading(std::string_view text)
{
    double value;
    if (meter_reading::short_reading(text.data(), text.size(), value))
        return value;
    return to_reading(text);
}
