#pragma once

// An export of any number of rows whose every row and report line is known
// without converting or printing a number: row i reads a whole number of
// quarters, which a double holds exactly.
#include <cstddef>
#include <string>

#include "bytes.hpp"
#include "measurement/samples.hpp"

namespace generated {

// Enough rows to fill two segments of the row table and start a third.
inline constexpr std::size_t past_two_segments = 2 * SampleTable::segment_rows + 2;

// A period prime to the segment size, so that rows of different segments differ.
inline std::size_t quarters(std::size_t i) { return i % 1601; }

inline double reading(std::size_t i) { return static_cast<double>(quarters(i)) / 4; }

// Two rows in five are active power.
inline const std::string &quantity(std::size_t i)
{
    return i % 5 < 2 ? gbk_active_power : i % 5 == 2 ? gbk_reactive_power : gbk_voltage;
}

// The export's bytes, with CR LF line ends as the meter software writes them.
inline std::string export_bytes(std::size_t rows)
{
    static const char *const fractions[] = {"", ".25", ".5", ".75"};
    std::string bytes = "time,value,unit,phase,quantity\r\n";
    for (std::size_t i = 0; i < rows; ++i)
        bytes += "2021-06-01 00:00:00," + std::to_string(quarters(i) / 4) + fractions[quarters(i) % 4] + ",kW,A," +
                 quantity(i) + "\r\n";
    return bytes;
}

// The report on those rows, with LF line ends.
inline std::string report(std::size_t rows)
{
    static const char *const fractions[] = {".000000\n", ".250000\n", ".500000\n", ".750000\n"};
    std::string readings, flags;
    for (std::size_t i = 0; i < rows; ++i)
        if (quantity(i) == gbk_active_power) {
            readings += std::to_string(quarters(i) / 4) + fractions[quarters(i) % 4];
            flags += reading(i) > 190 ? "1 \n" : "0 \n";
        }
    return readings + flags;
}

} // namespace generated
