#pragma once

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
