#pragma once

#include <string_view>

// The value C99 strtod gives for the longest number at the start of text,
// 0.0 when there is none.
double to_reading(std::string_view text);
