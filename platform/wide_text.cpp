/*
 * Converts between UTF-16 and code-page bytes with two calls each way: the first, given no buffer,
 * returns the size, and the second fills a string of that size.
 */
#include "wide_text.hpp"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

std::string to_code_page(std::wstring_view text, unsigned code_page)
{
    // With an explicit length no terminating zero is counted or written; for empty text both calls
    // return 0 and the result is empty.
    const int size = static_cast<int>(text.size());
    std::string bytes(
        static_cast<std::size_t>(WideCharToMultiByte(code_page, 0, text.data(), size, nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(code_page, 0, text.data(), size, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                        nullptr);
    return bytes;
}

std::string to_utf8(std::wstring_view text) { return to_code_page(text, CP_UTF8); }

std::wstring to_wide(std::string_view utf8)
{
    const int size = static_cast<int>(utf8.size());
    std::wstring text(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), static_cast<int>(text.size()));
    return text;
}
#endif
