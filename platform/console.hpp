#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

// Whether stream is a console that a person reads or types at: on Windows a
// console handle (GetConsoleMode takes it), elsewhere a terminal.
bool is_console(std::FILE *stream);

// The screen buffer of a console window: how many lines it keeps, and how
// many columns each has.
struct ScreenBuffer {
    std::size_t lines = 0, columns = 0;
};

// The screen buffer that out writes to; none (0 lines) when out is no
// console, and on a host whose terminal keeps what it likes (Linux).
ScreenBuffer screen_buffer(std::FILE *out);

// How many columns of a console a line of UTF-8 text takes, a character of
// East Asian script taking two, as the Chinese console draws it.
std::size_t columns_of(std::string_view text);

// How many lines of a console columns wide a line of UTF-8 text fills.
std::size_t lines_filled(std::string_view text, std::size_t columns);

// How many columns each line of the console has: its screen buffer's on
// Windows, the terminal's elsewhere; 80 when it tells none.
std::size_t console_columns(std::FILE *console);
