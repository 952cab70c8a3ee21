#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

// Searches that the reader runs over every byte of the export, eight bytes
// at a time.
namespace byte_search {

static_assert(std::endian::native == std::endian::little, "the first flagged byte is the lowest");

constexpr std::uint64_t ones = 0x0101010101010101u;
constexpr std::uint64_t highs = 0x8080808080808080u;

// The bytes that end a token, as isspace gives them in the C locale.
constexpr std::array<bool, 256> whitespace = [] {
    std::array<bool, 256> table{};
    for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'})
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

inline bool is_space(char c) { return whitespace[static_cast<unsigned char>(c)]; }

inline std::uint64_t load(const char *p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Flags the bytes of word below n (n <= 128). Only the lowest flag is sure:
// a borrow may flag bytes above it.
constexpr std::uint64_t below(std::uint64_t word, unsigned n) { return (word - ones * n) & ~word & highs; }

constexpr std::size_t first_flagged(std::uint64_t flags) { return static_cast<std::size_t>(std::countr_zero(flags)) / 8; }

// The index of the first whitespace byte of text at or after pos, or its size.
inline std::size_t find_space(std::string_view text, std::size_t pos)
{
    // Whitespace bytes are all below 0x21; so are a few others, checked one by one.
    while (pos + 8 <= text.size()) {
        const std::uint64_t flags = below(load(text.data() + pos), 0x21);
        if (flags == 0) {
            pos += 8;
            continue;
        }
        pos += first_flagged(flags);
        if (is_space(text[pos]))
            return pos;
        ++pos;
    }
    while (pos < text.size() && !is_space(text[pos]))
        ++pos;
    return pos;
}

// The index of the first comma or zero byte of text at or after pos, or its size.
inline std::size_t find_comma_or_zero(std::string_view text, std::size_t pos)
{
    for (; pos + 8 <= text.size(); pos += 8) {
        const std::uint64_t word = load(text.data() + pos);
        const std::uint64_t flags = below(word ^ (ones * ','), 1) | below(word, 1);
        if (flags != 0)
            return pos + first_flagged(flags);
    }
    while (pos < text.size() && text[pos] != ',' && text[pos] != '\0')
        ++pos;
    return pos;
}

} // namespace byte_search
