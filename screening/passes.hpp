#pragma once

#include <cstdint>
#include <vector>

#include "report.hpp"

// Every row's reading, in row order.
extern std::vector<double> reading_column;

// Fills reading_column from sample_rows.
void copy_readings();

// The readings of the active-power rows in row order, each also reported.
std::vector<double> select_active_power(Report &report);

// One flag per reading: 1 when it is above the threshold.
std::vector<std::int32_t> classify(const std::vector<double> &P_list);

// Reports every flag.
void print_flags(const std::vector<std::int32_t> &WT, Report &report);
