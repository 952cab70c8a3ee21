#pragma once

#include <cstdio>
#include <string_view>

// Writes one line of UTF-8 text to err, so that it reads as text there. On
// Windows a console is given it as UTF-16, whatever its code page; a file
// or pipe in the ANSI code page, with '?' for what that lacks. Elsewhere
// its bytes go as they are.
void write_message(std::FILE *err, std::string_view text);
