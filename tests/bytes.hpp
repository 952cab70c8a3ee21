#pragma once

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <process.h>
#endif

// GBK names as the meter software writes them: 有功功率 (active power),
// 无功功率 (reactive power), 电压 (voltage) and 电流 (current); and 有功功率
// in UTF-8.
inline const std::string gbk_active_power = "\xD3\xD0\xB9\xA6\xB9\xA6\xC2\xCA";
inline const std::string gbk_reactive_power = "\xCE\xDE\xB9\xA6\xB9\xA6\xC2\xCA";
inline const std::string gbk_voltage = "\xB5\xE7\xD1\xB9";
inline const std::string gbk_current = "\xB5\xE7\xC1\xF7";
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

// A scratch file that is removed when it is closed. msvcrt's tmpfile puts
// its files in the root of the drive, under names that parallel tests share.
inline std::FILE *scratch_file()
{
#ifdef _WIN32
    static int made = 0;
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("powerscreen-" + std::to_string(_getpid()) + "-" + std::to_string(made++));
    std::FILE *file = std::fopen(path.string().c_str(), "w+bD"); // D: delete on close
#else
    std::FILE *file = std::tmpfile();
#endif
    if (file == nullptr)
        throw std::runtime_error("no scratch file");
    return file;
}
