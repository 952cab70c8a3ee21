#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_error.hpp"
#include "platform/user_language.hpp"

// After the export failed to open: a line for each place where a file that
// the user likely meant was found, or for what holds the export open. The
// checks only look whether names exist.
std::vector<std::string> open_failure_hints(SystemError error, Language language);

// After an empty report, with start the export's first bytes: why no row is
// active power, as far as the rows and those bytes tell. Empty when P_list
// holds a reading; then nothing is looked at.
std::string empty_report_note(std::span<const double> P_list, std::string_view start, Language language);
