#pragma once

#include <array>
#include <cstddef>

// The rules of the export's format that the reader, its tests and the
// benchmark's second opinion share.
namespace export_format {

// The bytes between tokens: whitespace, as isspace gives it in the C locale.
inline constexpr std::array<bool, 256> blank = [] {
    std::array<bool, 256> table{};
    for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'})
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

// Tokens before the first row: the header.
inline constexpr int header_tokens = 1;

// After the header, each run of this many tokens is one row, read from the
// one of them at list_token, counting from 1: a comma list.
inline constexpr int row_tokens = 2;
inline constexpr int list_token = 2;

// The byte that separates a list's items, and the one that ends its text.
inline constexpr char separator = ',';
inline constexpr char text_end = '\0';

// In a row's list, counting its non-empty items from 1: the reading and the
// name of the measured quantity.
inline constexpr int reading_item = 2;
inline constexpr int quantity_item = 5;

// A row's quantity: at most this many bytes less one, then a zero byte.
inline constexpr std::size_t quantity_size = 30;

} // namespace export_format
