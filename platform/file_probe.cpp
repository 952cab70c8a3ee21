/*
 * Answers questions about names on disk through the host's own calls, Win32 or POSIX, chosen at
 * build time. is_file and is_folder both rest on one lookup, kind_of, and a failed lookup counts
 * as neither. The directory listing and the Desktop query give an empty result on failure, so a
 * caller cannot tell failure from nothing found.
 */
#include "file_probe.hpp"

#include <algorithm>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shlobj.h>

#include "wide_text.hpp"
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace {

enum class Kind { none, file, folder };

// What path names, if anything.
Kind kind_of(const std::string &path)
{
#ifdef _WIN32
    const DWORD found = GetFileAttributesW(to_wide(path).c_str());
    if (found == INVALID_FILE_ATTRIBUTES)
        return Kind::none;
    return (found & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Kind::folder : Kind::file;
#else
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return Kind::none;
    // stat follows symbolic links, so a link counts as what it points to; a device, pipe or socket
    // is none.
    return S_ISDIR(st.st_mode) ? Kind::folder : S_ISREG(st.st_mode) ? Kind::file : Kind::none;
#endif
}

} // namespace

bool is_file(const std::string &path) { return kind_of(path) == Kind::file; }

bool is_folder(const std::string &path) { return kind_of(path) == Kind::folder; }

std::vector<std::string> names_starting_with(const std::string &folder, std::string_view prefix)
{
    std::vector<std::string> names;
#ifdef _WIN32
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW(to_wide(folder + "\\" + std::string(prefix) + "*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    // FindFirstFileW has already filled entry with the first match, so its name is taken before
    // the next is asked for.
    do
        names.push_back(to_utf8(entry.cFileName));
    while (FindNextFileW(find, &entry));
    FindClose(find);
#else
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent *entry = readdir(dir))
        if (std::string_view(entry->d_name).starts_with(prefix))
            names.emplace_back(entry->d_name);
    closedir(dir);
#endif
    // Neither host promises an order, so the sort keeps the result the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

std::string own_desktop()
{
#ifdef _WIN32
    // The shell is loaded only here, after a failed open: a good run does
    // not pay for loading it.
    const HMODULE shell = LoadLibraryW(L"shell32.dll");
    if (shell == nullptr)
        return {};
    using GetFolderPath = HRESULT(WINAPI *)(HWND, int, HANDLE, DWORD, LPWSTR);
    const auto get_folder_path =
        reinterpret_cast<GetFolderPath>(reinterpret_cast<void *>(GetProcAddress(shell, "SHGetFolderPathW")));
    // SHGetFolderPathW is told no buffer size and expects room for MAX_PATH characters.
    wchar_t path[MAX_PATH];
    std::string desktop;
    if (get_folder_path != nullptr &&
        get_folder_path(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK)
        desktop = to_utf8(path);
    FreeLibrary(shell);
    return desktop;
#else
    return {};
#endif
}
