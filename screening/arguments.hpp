#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/user_language.hpp"

// The lines on the arguments that the program was started with, which it
// never reads: for each that does not name the export, that it was not
// read and which file is, then, where it names a file, how to screen that
// file. Whole lines, with their prefixes; none without arguments. The
// check looks whether each argument names a file.
std::vector<std::string> argument_lines(std::span<const std::string> arguments, Language language);
