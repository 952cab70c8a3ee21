#pragma once

#include <string>
#include <string_view>
#include <vector>

// The arguments that the program was started with, UTF-8, its own name left
// out: on Windows as the command line holds them (GetCommandLineW), so that
// a path in Chinese, or in any language, shows as it was typed; elsewhere
// argv as it is.
std::vector<std::string> program_arguments(int argc, char **argv);

// Whether two paths of the host name one file as Windows compares names:
// their full paths alike, whatever the case of their letters. Elsewhere the
// absolute paths, their . and .. taken out, letters in any case of ASCII.
bool same_path(std::string_view path, std::string_view other);
