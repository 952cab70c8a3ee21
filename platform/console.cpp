#include "console.hpp"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
HANDLE handle_of(std::FILE *stream) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))); }
#endif

// The first code point of the scripts that a console draws two columns wide,
// Hangul Jamo; every CJK character and full-width sign lies past it.
constexpr char32_t first_wide = 0x1100;

// The width of a terminal that tells none.
constexpr std::size_t default_columns = 80;

} // namespace

bool is_console(std::FILE *stream)
{
#ifdef _WIN32
    DWORD mode = 0;
    return GetConsoleMode(handle_of(stream), &mode) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

ScreenBuffer screen_buffer([[maybe_unused]] std::FILE *out)
{
#ifdef _WIN32
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(handle_of(out), &info) != 0 && info.dwSize.X > 0 && info.dwSize.Y > 0)
        return {static_cast<std::size_t>(info.dwSize.Y), static_cast<std::size_t>(info.dwSize.X)};
#endif
    return {};
}

std::size_t columns_of(std::string_view text)
{
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte of the character before
        // A lead byte of three or four bytes starts a code point of U+0800 on;
        // of those, the wide ones start at first_wide.
        char32_t code = byte;
        if (byte >= 0xE0 && i + 1 < text.size())
            code = static_cast<char32_t>((byte & 0x0F) << 12 | (static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6);
        width += byte >= 0xF0 || code >= first_wide ? 2 : 1;
    }
    return width;
}

std::size_t lines_filled(std::string_view text, std::size_t columns)
{
    const std::size_t width = columns_of(text);
    return columns == 0 || width == 0 ? 1 : (width + columns - 1) / columns;
}

std::size_t console_columns([[maybe_unused]] std::FILE *console)
{
#ifdef _WIN32
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(handle_of(console), &info) != 0 && info.dwSize.X > 0)
        return static_cast<std::size_t>(info.dwSize.X);
#else
    winsize size{};
    if (ioctl(fileno(console), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    return default_columns;
}
