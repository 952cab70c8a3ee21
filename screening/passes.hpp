#pragma once

#include <cstdint>
#include <vector>

#include "report.hpp"

// Every row's reading, in row order: entry i is sample_rows[i].reading.
extern std::vector<double> reading_column;

// Room in P_list and WT for a reading and a flag of every row, taken before
// the report starts, so that running out of memory leaves no part of it.
void reserve_for_rows(std::vector<double> &P_list, std::vector<std::int32_t> &WT);

// The first of the run's four passes: fills reading_column from
// sample_rows. The others select, classify and print the flags.
void copy_readings();

// Appends to P_list the readings of the active-power rows in row order, each
// also reported.
void select_active_power(std::vector<double> &P_list, Report &report);

// Appends to WT one flag per reading: 1 when it is above the threshold.
void classify(const std::vector<double> &P_list, std::vector<std::int32_t> &WT);

// Reports every flag.
void print_flags(const std::vector<std::int32_t> &WT, Report &report);
