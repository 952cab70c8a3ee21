#include "command_line.hpp"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "library_function.hpp"
#include "wide_text.hpp"
#else
#include <algorithm>
#include <cctype>
#include <filesystem>
#endif

namespace {

#ifdef _WIN32
std::wstring full_path(std::string_view path)
{
    const std::wstring wide = to_wide(path);
    std::wstring full(GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
    const DWORD size = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    full.resize(size < full.size() ? size : 0);
    return full;
}
#else
std::string full_path(std::string_view path)
{
    std::error_code error;
    std::string full = std::filesystem::absolute(path, error).lexically_normal().string();
    std::transform(full.begin(), full.end(), full.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return full;
}
#endif

} // namespace

std::vector<std::string> program_arguments(int argc, [[maybe_unused]] char **argv)
{
#ifdef _WIN32
    // The C library's argv is in the ANSI code page, which lacks most of what
    // a path may hold. The shell that splits the command line is loaded only
    // when the C library found an argument: a run without one does not pay
    // for it, nor does the exe import it.
    std::vector<std::string> arguments;
    if (argc < 2)
        return arguments;
    const HMODULE shell = LoadLibraryW(L"shell32.dll");
    using CommandLineToArgv = LPWSTR *(WINAPI *)(LPCWSTR, int *);
    const auto split = function_of<CommandLineToArgv>(shell, "CommandLineToArgvW");
    int count = 0;
    LPWSTR *const words = split != nullptr ? split(GetCommandLineW(), &count) : nullptr;
    for (int i = 1; words != nullptr && i < count; ++i)
        arguments.push_back(to_utf8(words[i]));
    LocalFree(words);
    if (shell != nullptr)
        FreeLibrary(shell);
    return arguments;
#else
    return {argv + std::min(argc, 1), argv + argc};
#endif
}

bool same_path(std::string_view path, std::string_view other)
{
#ifdef _WIN32
    const std::wstring full = full_path(path), other_full = full_path(other);
    return !full.empty() && CompareStringOrdinal(full.c_str(), -1, other_full.c_str(), -1, TRUE) == CSTR_EQUAL;
#else
    const std::string full = full_path(path);
    return !full.empty() && full == full_path(other);
#endif
}
