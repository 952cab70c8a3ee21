/*
 * Maps Windows paths to the host's; off Windows, C:\a\b.csv becomes POWERSCREEN_DRIVE_C followed
 * by /a/b.csv, and other drive letters stay.
 */
#include "host_path.hpp"

#include <algorithm>

std::string host_path(std::string_view windows_path)
{
#ifdef _WIN32
    return std::string(windows_path);
#else
    std::string path(windows_path);
    if (path.size() >= 2 && (path[0] == 'C' || path[0] == 'c') && path[1] == ':')
        path.replace(0, 2, POWERSCREEN_DRIVE_C);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
#endif
}
