#pragma once

#include <cstdio>
#include <string_view>

// The line end of the host's text.
#ifdef _WIN32
inline constexpr std::string_view line_end = "\r\n";
#else
inline constexpr std::string_view line_end = "\n";
#endif

// Makes out pass its bytes on as they are, line ends included. In text mode
// Windows sends the end of each block to a console one byte at a time.
void write_untranslated(std::FILE *out);
