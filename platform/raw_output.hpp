#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

// The line end of the host's text.
#ifdef _WIN32
inline constexpr std::string_view line_end = "\r\n";
#else
inline constexpr std::string_view line_end = "\n";
#endif

// Makes out pass each block written to it straight on as one write, bytes
// and line ends as they are. Call it before anything is written to out.
void write_through(std::FILE *out);

// The most bytes that one write to a character device may carry. The
// console of Windows Vista and 7 can fail a larger write, for want of heap
// ("Not enough space"); a terminal gains nothing from one.
inline constexpr std::size_t device_write_limit = 32767;

// The most bytes that one write to out should carry: device_write_limit for
// a character device (a console, a terminal, NUL), otherwise no limit.
std::size_t write_limit(std::FILE *out);
