#include "passes.hpp"

#include <cstring>

#include "config.hpp"
#include "measurement/samples.hpp"

std::vector<double> reading_column;

namespace {

// Whole-text equality, the terminating zero included.
bool is_active_power(const char (&quantity)[30])
{
    static_assert(sizeof active_power_name <= sizeof quantity);
    return std::memcmp(quantity, active_power_name, sizeof active_power_name) == 0;
}

} // namespace

void copy_readings()
{
    reading_column.resize(sample_count);
    for (std::size_t i = 0; i < sample_count; ++i)
        reading_column[i] = sample_rows[i].reading;
}

std::vector<double> select_active_power(Report &report)
{
    std::vector<double> P_list;
    P_list.reserve(sample_count); // only the pages used are ever touched
    for (std::size_t i = 0; i < sample_count; ++i)
        if (is_active_power(sample_rows[i].quantity)) {
            P_list.push_back(reading_column[i]);
            report.reading(reading_column[i]);
        }
    return P_list;
}

std::vector<std::int32_t> classify(const std::vector<double> &P_list)
{
    std::vector<std::int32_t> WT(P_list.size());
    for (std::size_t j = 0; j < P_list.size(); ++j)
        WT[j] = P_list[j] > threshold;
    return WT;
}

void print_flags(const std::vector<std::int32_t> &WT, Report &report)
{
    for (const std::int32_t flag : WT)
        report.flag(flag);
}
