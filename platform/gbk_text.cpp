/*
 * Turns GBK bytes into printable UTF-8 in one pass from left to right. At each position shown_name
 * tries printable ASCII, then a two-byte character through append_character, and falls back to the
 * escape of a single byte, so bad input never stops the pass.
 */
#include "gbk_text.hpp"

#include <array>
#include <cstdint>
#include <cstdio>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "wide_text.hpp"
#else
#include <iconv.h>
#endif

namespace {

bool is_lead(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }
bool is_trail(unsigned char byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }

// Appends the character of a lead and a trail byte; false when the host
// knows none.
bool append_character(std::string &out, std::string_view pair)
{
#ifdef _WIN32
    wchar_t wide[2];
    const int size = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, pair.data(), 2, wide, 2);
    if (size != 1)
        return false;
    out += to_utf8({wide, 1});
    return true;
#else
    // Opened once and kept for the life of the process; if that fails, every pair is escaped.
    static const iconv_t gbk = iconv_open("UTF-8", "GBK");
    if (reinterpret_cast<std::intptr_t>(gbk) == -1)
        return false;
    std::array<char, 2> in{pair[0], pair[1]};
    std::array<char, 8> utf8{};
    char *from = in.data(), *to = utf8.data();
    std::size_t in_left = in.size(), out_left = utf8.size();
    (void)iconv(gbk, nullptr, nullptr, nullptr, nullptr);
    if (iconv(gbk, &from, &in_left, &to, &out_left) == static_cast<std::size_t>(-1) || in_left != 0)
        return false;
    out.append(utf8.data(), to);
    return true;
#endif
}

} // namespace

std::string shown_name(std::string_view gbk)
{
    std::string out;
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        const auto byte = static_cast<unsigned char>(gbk[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += gbk[i];
            continue;
        }
        // When a pair does not convert, only its lead byte is escaped and the next byte is judged
        // afresh: FE 41, if unknown to the host, comes out as \xFEA.
        if (is_lead(byte) && i + 1 < gbk.size() && is_trail(static_cast<unsigned char>(gbk[i + 1])) &&
            append_character(out, gbk.substr(i, 2))) {
            ++i;
            continue;
        }
        // Four characters, such as \xD3, and the terminating zero.
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02X", byte);
        out += escape;
    }
    return out;
}
