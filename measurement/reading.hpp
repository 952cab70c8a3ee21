#pragma once

#include <string_view>

// The value C99 strtod gives for the longest number at the start of text,
// 0.0 when there is none.
double to_reading(std::string_view text);

// The same, for text followed by at least 16 - text.size() readable bytes
// of any value, as in the reader's buffer: a meter's short reading then
// converts in a few word-wide steps.
double to_padded_reading(std::string_view text);
