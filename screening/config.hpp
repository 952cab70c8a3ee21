#pragma once

#include <string_view>

// The export that the meter software writes.
inline constexpr std::string_view input_path = "C:\\Users\\Zemlor\\Desktop\\s1.csv";

// "有功功率" (active power) in GBK.
inline constexpr char active_power_name[] = "\xD3\xD0\xB9\xA6\xB9\xA6\xC2\xCA";

// Readings strictly above this many kW are flagged.
inline constexpr double threshold = 190.0;
