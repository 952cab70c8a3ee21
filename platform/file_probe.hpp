#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Looks whether names exist, without opening them, and reads the start of
// a file. Paths are the host's, in UTF-8.

// Whether path names a file, or a folder.
bool is_file(const std::string &path);
bool is_folder(const std::string &path);

// The names in folder that start with prefix, byte for byte on every host
// (letters in another case do not match), sorted by their bytes.
std::vector<std::string> names_starting_with(const std::string &folder, std::string_view prefix);

// Up to size of the first bytes of the file at path; none when it does not open.
std::string first_bytes(const std::string &path, std::size_t size);

// Folders of the account that runs the program, as the shell names them:
// its profile, its Desktop and its Downloads; each empty where there is
// none to ask (the Linux build).
struct OwnFolders {
    std::string profile, desktop, downloads;
};
OwnFolders own_folders();
