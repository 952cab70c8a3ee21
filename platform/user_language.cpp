/*
 * Picks the language of the program's messages from the Windows UI language, and tells whether the
 * ANSI code page is 936; each call asks Windows afresh, and every other host gets fixed answers,
 * English and false.
 */
#include "user_language.hpp"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <iterator>
#endif

Language user_language()
{
#ifdef _WIN32
    const LANGID ui = GetUserDefaultUILanguage();
    const auto among = [ui](const auto &languages) {
        return std::find(std::begin(languages), std::end(languages), ui) != std::end(languages);
    };
    // PRC and Singapore; Taiwan, Hong Kong, Macau, and Traditional Chinese
    // of no region.
    constexpr LANGID simplified[] = {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED),
                                     MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SINGAPORE)};
    constexpr LANGID traditional[] = {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL),
                                      MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_HONGKONG),
                                      MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_MACAU), LANG_CHINESE_TRADITIONAL};
    if (among(simplified))
        return Language::simplified_chinese;
    if (among(traditional))
        return Language::traditional_chinese;
#endif
    return Language::english;
}

bool gbk_code_page()
{
#ifdef _WIN32
    // Windows sets this page apart from the UI language, so English messages can go with a GBK
    // page, and Chinese ones with another.
    return GetACP() == 936;
#else
    return false;
#endif
}
