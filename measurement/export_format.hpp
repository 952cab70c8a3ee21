#pragma once

#include <cstddef>

// The rules of the export's format that the reader, its tests and the
// benchmark's second opinion share.
namespace export_format {

// Tokens before the first pair: the header.
inline constexpr int header_tokens = 1;

// In a pair's comma list, counting its non-empty items from 1: the reading
// and the name of the measured quantity.
inline constexpr int reading_item = 2;
inline constexpr int quantity_item = 5;

// A row's quantity: at most this many bytes less one, then a zero byte.
inline constexpr std::size_t quantity_size = 30;

} // namespace export_format
