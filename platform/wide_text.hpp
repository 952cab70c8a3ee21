#pragma once

#include <string>
#include <string_view>

// Windows' UTF-16 text to and from the program's UTF-8, and to the bytes
// of a code page, with its default character for what the page lacks.
std::string to_utf8(std::wstring_view text);
std::wstring to_wide(std::string_view utf8);
std::string to_code_page(std::wstring_view text, unsigned code_page);
