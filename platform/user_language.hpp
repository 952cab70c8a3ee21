#pragma once

// The languages that the program's own messages are written in; count is
// none, but how many there are, for the tables indexed by them.
enum class Language { english, simplified_chinese, traditional_chinese, count };

// The language of the user's Windows: Simplified Chinese for a user whose
// UI language is Chinese (PRC) or Chinese (Singapore), Traditional Chinese
// for one whose UI language is Chinese (Taiwan), (Hong Kong), (Macau) or
// Traditional Chinese, English for every other, and for the Linux build.
Language user_language();

// Whether the ANSI code page is GBK (936), in which Excel's "CSV (Comma
// delimited)" keeps the names as the meter software writes them (Big5, of
// 950, does not); never on the Linux build, which cannot tell what Excel
// writes.
bool gbk_code_page();
