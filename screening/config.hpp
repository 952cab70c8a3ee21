#pragma once

#include <string_view>

// The export that the meter software writes.
inline constexpr std::string_view input_path = "C:\\Users\\Zemlor\\Desktop\\s1.csv";

// "有功功率" (active power) in GBK.
inline constexpr char active_power_name[] = "\xD3\xD0\xB9\xA6\xB9\xA6\xC2\xCA";

// "有功功率" in UTF-8, as an export saved again as "CSV UTF-8" names it:
// counted only to say why a report is empty, never selected.
inline constexpr char utf8_active_power_name[] = "\xE6\x9C\x89\xE5\x8A\x9F\xE5\x8A\x9F\xE7\x8E\x87";

// Readings strictly above this many kW are flagged.
inline constexpr double threshold = 190.0;
