#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.hpp"
#include "platform/user_language.hpp"

// The lines for the person at a console after a report that holds a
// reading, P_list with its flags WT: what it found (how many readings, how
// many flagged, the highest), then the notes, then, when window keeps fewer
// lines than the report and what follows it (these lines, then prompt, if
// any, and the line that the cursor waits on), how many of the report it
// kept.
std::vector<std::string> after_report(std::span<const double> P_list, std::span<const std::int32_t> WT,
                                      const std::vector<std::string> &notes, ScreenBuffer window,
                                      std::string_view prompt, Language language);
