#include "passes.hpp"

#include <span>

#include "config.hpp"
#include "measurement/export_format.hpp"
#include "measurement/samples.hpp"

Readings reading_column;

namespace {

bool is_active_power(const char (&quantity)[export_format::quantity_size])
{
    return has_name(quantity, active_power_name);
}

} // namespace

std::size_t active_power_rows()
{
    std::size_t rows = 0;
    sample_rows.for_each_segment(sample_count, [&](std::span<const SampleRow> segment) {
        for (const SampleRow &row : segment)
            rows += is_active_power(row.quantity) ? 1U : 0U;
    });
    return rows;
}

void reserve_for_rows(Readings &P_list, Flags &WT)
{
    // Every row may be selected.
    P_list.reserve(sample_count);
    WT.reserve(sample_count);
}

void copy_readings()
{
    // Filled as a local, whose ends the loop loads and stores less often
    // than those of the global.
    Readings column;
    column.reserve(sample_count);
    sample_rows.for_each_segment(sample_count, [&](std::span<const SampleRow> rows) {
// Four rows a turn of the loop: fewer of its compares and branches a row.
#pragma GCC unroll 4
        for (const SampleRow &row : rows)
            column.push_back(row.reading);
    });
    reading_column = std::move(column);
}

void select_active_power(Readings &P_list, Report &report)
{
    const double *reading = reading_column.data();
    sample_rows.for_each_segment(sample_count, [&](std::span<const SampleRow> rows) {
        const std::size_t selected = P_list.size();
// Four rows a turn of the loop: fewer of its compares and branches a row.
#pragma GCC unroll 4
        for (const SampleRow &row : rows) {
            if (is_active_power(row.quantity))
                P_list.push_back(*reading);
            ++reading;
        }
        report.readings(std::span(P_list).subspan(selected));
    });
}

void classify(const Readings &P_list, Flags &WT)
{
// Four rows a turn of the loop: fewer of its compares and branches a row.
#pragma GCC unroll 4
    for (const double reading : P_list)
        WT.push_back(reading > threshold);
}

void print_flags(const Flags &WT, Report &report) { report.flags(WT); }
