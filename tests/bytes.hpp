#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// GBK names as the meter software writes them: 有功功率 (active power),
// 无功功率 (reactive power) and 电压 (voltage); and 有功功率 in UTF-8.
inline const std::string gbk_active_power = "\xD3\xD0\xB9\xA6\xB9\xA6\xC2\xCA";
inline const std::string gbk_reactive_power = "\xCE\xDE\xB9\xA6\xB9\xA6\xC2\xCA";
inline const std::string gbk_voltage = "\xB5\xE7\xD1\xB9";
inline const std::string utf8_active_power = "\xE6\x9C\x89\xE5\x8A\x9F\xE5\x8A\x9F\xE7\x8E\x87";

// Shows bytes so that a mismatch can be read.
inline std::string hexdump(std::string_view bytes)
{
    std::string out;
    char cell[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 16 == 0)
            out += i == 0 ? "" : "\n";
        std::snprintf(cell, sizeof cell, "%02x ", static_cast<unsigned char>(bytes[i]));
        out += cell;
    }
    return out;
}

// The bytes printf("%lf") gives here.
inline std::string lf(double value)
{
    char text[400];
    std::snprintf(text, sizeof text, "%lf", value);
    return text;
}
