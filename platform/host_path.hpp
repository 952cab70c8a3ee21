#pragma once

#include <string>
#include <string_view>

// The host's name for a Windows path. On Windows it is the path itself;
// elsewhere drive C: is the directory fixed at build time and backslashes
// become slashes.
std::string host_path(std::string_view windows_path);
