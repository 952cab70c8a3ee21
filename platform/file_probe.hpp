#pragma once

#include <string>
#include <string_view>
#include <vector>

// Looks, without opening anything, whether names exist. Paths are the
// host's, in UTF-8.

// Whether path names a file, or a folder.
bool is_file(const std::string &path);
bool is_folder(const std::string &path);

// The names in folder that start with prefix, sorted by their bytes.
std::vector<std::string> names_starting_with(const std::string &folder, std::string_view prefix);

// The Desktop folder of the account that runs the program, as the shell
// names it; empty where there is none to ask (the Linux build).
std::string own_desktop();
