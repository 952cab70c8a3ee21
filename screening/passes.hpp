#pragma once

#include <cstdint>
#include <vector>

#include "platform/large_pages.hpp"
#include "report.hpp"

// The run's tables of a reading and of a flag a row, in whole large pages
// where the host has them.
using Readings = std::vector<double, TableAllocator<double>>;
using Flags = std::vector<std::int32_t, TableAllocator<std::int32_t>>;

// Every row's reading, in row order: entry i is sample_rows[i].reading.
extern Readings reading_column;

// Room in P_list and WT for a reading and a flag of every row, taken before
// the report starts, so that running out of memory leaves no part of it.
void reserve_for_rows(Readings &P_list, Flags &WT);

// The first of the run's four passes: fills reading_column from
// sample_rows. The others select, classify and print the flags.
void copy_readings();

// Appends to P_list the readings of the active-power rows in row order, each
// also reported.
void select_active_power(Readings &P_list, Report &report);

// Appends to WT one flag per reading: 1 when it is above the threshold.
void classify(const Readings &P_list, Flags &WT);

// Reports every flag.
void print_flags(const Flags &WT, Report &report);
