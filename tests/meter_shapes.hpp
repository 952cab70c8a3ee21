#pragma once

// The exports of bench/make_export.awk, byte for byte, and one shape more:
// rows of every shape mixed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace meter_shapes {

enum class Shape {
    bench,
    milliseconds,
    columns_7,
    columns_12,
    ms_columns_12,
    lf_tab,
    widths,
    odd_rows,
    long_names,
    one_width,
    mixed, // each row in one of the shapes above
};

inline constexpr Shape all[] = {Shape::bench,         Shape::milliseconds, Shape::columns_7, Shape::columns_12,
                                Shape::ms_columns_12, Shape::lf_tab,       Shape::widths,    Shape::odd_rows,
                                Shape::long_names,    Shape::one_width,    Shape::mixed};

inline const char *name(Shape shape)
{
    static const char *const names[] = {"bench",  "milliseconds", "7-columns",  "12-columns", "ms-12-columns", "lf-tab",
                                        "widths", "odd-rows",     "long-names", "one-width",  "mixed"};
    return names[static_cast<std::size_t>(shape)];
}

inline const char *line_end(Shape shape) { return shape == Shape::lf_tab ? "\n" : "\r\n"; }

// GBK: 有功功率, 无功功率, 正常, 站点01, 1号变压器, 额定, A相无功功率,
// 总无功功率(kvar), and the full-width space, which neither reader takes for
// a blank.
inline const std::string active = "\xD3\xD0\xB9\xA6\xB9\xA6\xC2\xCA";
inline const std::string reactive = "\xCE\xDE\xB9\xA6\xB9\xA6\xC2\xCA";
inline const std::string normal = "\xD5\xFD\xB3\xA3";
inline const std::string site = "\xD5\xBE\xB5\xE3"
                                "01";
inline const std::string transformer = "1\xBA\xC5\xB1\xE4\xD1\xB9\xC6\xF7";
inline const std::string rated = "\xB6\xEE\xB6\xA8";
inline const std::string phase_reactive = "A\xCF\xE0" + reactive;
inline const std::string total_reactive = "\xD7\xDC" + reactive + "(kvar)";
inline const std::string wide_space = "\xA1\xA1";

inline int columns(Shape shape)
{
    switch (shape) {
    case Shape::columns_12:
    case Shape::ms_columns_12:
    case Shape::one_width:
        return 12;
    case Shape::columns_7:
        return 7;
    default:
        return 5;
    }
}

// The shape's column names, in ASCII or in GBK (时间,数值,单位,相,名称,
// 状态,表号, 站点,变压器,电压,额定), cut or padded with commas to bytes.
inline std::string header(Shape shape, bool gbk, std::size_t bytes)
{
    std::string text;
    if (gbk) {
        text = "\xCA\xB1\xBC\xE4,\xCA\xFD\xD6\xB5,\xB5\xA5\xCE\xBB,\xCF\xE0,\xC3\xFB\xB3\xC6";
        if (columns(shape) >= 7)
            text += ",\xD7\xB4\xCC\xAC,\xB1\xED\xBA\xC5";
        if (columns(shape) == 12)
            text += ",\xD5\xBE\xB5\xE3,\xB1\xE4\xD1\xB9\xC6\xF7,\xB5\xE7\xD1\xB9,\xB6\xEE\xB6\xA8";
    } else {
        text = "time,value,unit,phase,quantity";
        if (columns(shape) == 12)
            text += ",status,meter,site,transformer,voltage,rating";
        else if (columns(shape) == 7)
            text += ",status,meter";
    }
    text.resize(bytes, ',');
    return text;
}

// Row i's first token, the blank and the time before its list.
inline std::string time_of(Shape shape, int i)
{
    char text[64];
    const int s = i / 3 * 15;
    std::snprintf(text, sizeof text, "2021-%02d-%02d%s%02d:%02d:%02d", 1 + s / (86400 * 28) % 12, 1 + s / 86400 % 28,
                  shape == Shape::lf_tab ? "\t" : " ", s / 3600 % 24, s / 60 % 60, s % 60);
    std::string time = text;
    if (shape == Shape::milliseconds || shape == Shape::ms_columns_12) {
        std::snprintf(text, sizeof text, ".%03d", i * 337 % 1000);
        time += text;
    }
    return time;
}

// Row i's list after its time: two rows in three active power.
inline std::string list_of(Shape shape, int i)
{
    const bool one_width = shape == Shape::one_width;
    char text[64];
    std::string unit, name;
    if (i % 3 == 2) {
        std::snprintf(text, sizeof text, one_width ? "%03d.%02d" : "%d.%02d", 20 + i % 40, i * 37 % 100);
        unit = "kvar";
        name = shape != Shape::long_names ? reactive : i % 2 != 0 ? phase_reactive : total_reactive;
    } else {
        std::snprintf(text, sizeof text, "%d.%02d", 150 + i * 7 % 80, i * 13 % 100);
        unit = one_width ? "kW" + wide_space : "kW";
        name = active;
    }
    static const char *const widths[] = {"0", "12", "-3.5", "1195.237", "99999.9"};
    const std::string value = shape == Shape::widths ? widths[i % 5] : text;
    std::string list = value + "," + unit + ",A," + name;
    if (columns(shape) == 7)
        list += "," + normal + ",M01";
    if (columns(shape) == 12) {
        std::snprintf(text, sizeof text, one_width ? ",M%02d," : ",M%04d,", 1 + i % 8);
        list += "," + normal + text + site + "," + transformer + ",10kV," + rated;
    }
    if (shape == Shape::odd_rows && i % 50 == 49) {
        const int odd = i / 50 % 3;
        if (odd == 0)
            list = value + "," + unit + "," + name;
        else if (odd == 1)
            list = value + ",,A," + name;
        else
            list += "," + normal;
    }
    return list;
}

// Row i of shape, with its line end, as make_export.awk writes it.
inline std::string row(Shape shape, int i)
{
    if (shape == Shape::mixed) {
        // Hashed, so that no shape holds only one kind of quantity.
        const auto pick = (static_cast<std::uint32_t>(i) * 2654435761u) >> 20;
        return row(all[pick % static_cast<std::uint32_t>(Shape::mixed)], i);
    }
    return time_of(shape, i) + "," + list_of(shape, i) + line_end(shape);
}

// Rows 0 to count - 1 of shape.
inline std::string rows(Shape shape, int count)
{
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += row(shape, i);
    return bytes;
}

} // namespace meter_shapes
