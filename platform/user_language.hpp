#pragma once

// The languages that the program's own messages are written in; count is
// none, but how many there are, for the tables indexed by them.
enum class Language { english, simplified_chinese, count };

// The language of the user's Windows: Chinese for a user whose UI language
// is Chinese (PRC) or Chinese (Singapore), English for every other, and for
// the Linux build.
Language user_language();

// Whether the ANSI code page is GBK (936), in which Excel's "CSV (Comma
// delimited)" keeps Chinese names; never on the Linux build, which cannot
// tell what Excel writes.
bool gbk_code_page();
