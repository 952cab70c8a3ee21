#include "file_probe.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shlobj.h>

#include "library_function.hpp"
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
    // The pattern matches whatever the case, and a name by its short name
    // too: the prefix is held to the bytes here, as on Linux.
    do
        if (std::string name = to_utf8(entry.cFileName); name.starts_with(prefix))
            names.push_back(std::move(name));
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
    std::sort(names.begin(), names.end());
    return names;
}

std::string first_bytes(const std::string &path, std::size_t size)
{
#ifdef _WIN32
    std::FILE *in = _wfopen(to_wide(path).c_str(), L"rb");
#else
    std::FILE *in = std::fopen(path.c_str(), "rb");
#endif
    if (in == nullptr)
        return {};
    std::string bytes(size, '\0');
    bytes.resize(std::fread(bytes.data(), 1, size, in));
    std::fclose(in);
    return bytes;
}

#ifdef _WIN32
namespace {

// FOLDERID_Downloads, which has no CSIDL; its own constant, so that the
// program links no GUID library.
constexpr GUID downloads_id = {0x374DE290, 0x123F, 0x4565, {0x91, 0x64, 0x39, 0xC4, 0x92, 0x5E, 0x46, 0x7B}};

std::string folder_path(HMODULE shell, int csidl)
{
    using GetFolderPath = HRESULT(WINAPI *)(HWND, int, HANDLE, DWORD, LPWSTR);
    const auto get = function_of<GetFolderPath>(shell, "SHGetFolderPathW");
    wchar_t path[MAX_PATH];
    return get != nullptr && get(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK ? to_utf8(path)
                                                                                            : std::string{};
}

std::string downloads_path(HMODULE shell)
{
    using GetKnownFolderPath = HRESULT(WINAPI *)(const GUID &, DWORD, HANDLE, PWSTR *);
    using TaskMemFree = void(WINAPI *)(void *);
    // The shell hands the path over in memory that ole32 frees.
    const HMODULE ole = LoadLibraryW(L"ole32.dll");
    const auto get = function_of<GetKnownFolderPath>(shell, "SHGetKnownFolderPath");
    const auto free_path = function_of<TaskMemFree>(ole, "CoTaskMemFree");
    std::string downloads;
    if (get != nullptr && free_path != nullptr) {
        PWSTR path = nullptr;
        if (get(downloads_id, 0, nullptr, &path) == S_OK)
            downloads = to_utf8(path);
        free_path(path);
    }
    if (ole != nullptr)
        FreeLibrary(ole);
    return downloads;
}

} // namespace
#endif

OwnFolders own_folders()
{
#ifdef _WIN32
    // The shell is loaded only here, after a failed open: a good run does
    // not pay for loading it.
    const HMODULE shell = LoadLibraryW(L"shell32.dll");
    if (shell == nullptr)
        return {};
    OwnFolders folders{folder_path(shell, CSIDL_PROFILE), folder_path(shell, CSIDL_DESKTOPDIRECTORY),
                       downloads_path(shell)};
    FreeLibrary(shell);
    return folders;
#else
    return {};
#endif
}
