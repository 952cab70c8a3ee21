#pragma once

#include <cstdio>
#include <string>

#include "measurement/samples.hpp"
#include "passes.hpp"
#include "platform/system_error.hpp"
#include "platform/user_language.hpp"

// What a run of the loaded rows gave.
struct Run {
    Readings P_list; // the active-power readings, in row order
    Flags WT; // a flag for each of them
    SystemError write_error; // the report's first failed write; none when all went out
    std::string empty_note, cut_note; // the notes of export_notes: on an empty report, on the last row
};

// The run after the load, with the rows that load left in sample_rows:
// takes the memory of the whole run before the report starts, runs the four
// passes into a report to out, closes it, and makes the notes on the export
// in language. The load stays with the caller, which reads a path, memory
// or no file at all.
Run run_report(std::FILE *out, const Load &load, Language language, bool gbk_excel = gbk_code_page());
