#include "user_language.hpp"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

Language user_language()
{
#ifdef _WIN32
    const LANGID ui = GetUserDefaultUILanguage();
    if (ui == MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED) ||
        ui == MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SINGAPORE))
        return Language::simplified_chinese;
#endif
    return Language::english;
}

bool gbk_code_page()
{
#ifdef _WIN32
    return GetACP() == 936;
#else
    return false;
#endif
}
