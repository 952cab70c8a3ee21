#pragma once

#include <string>
#include <string_view>

// A GBK name as UTF-8 text to show: printable ASCII as it is, each two-byte
// GBK character that the host's code page 936 (Windows) or iconv (glibc)
// converts as that character, and every other byte, a control byte or one
// that starts no character, as \xNN.
std::string shown_name(std::string_view gbk);
