#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "measurement/samples.hpp"
#include "platform/user_language.hpp"

// The advice on a file in another format names a Save As in Excel only
// where gbk_excel, Excel's "CSV (Comma delimited)" being GBK there, and a
// new export from the meter software elsewhere.

// After the export failed to load, the hints, each without the prefix
// that the caller puts before it: a line for what holds the export open,
// for a folder at its path, and for a file at its folder's path. Then,
// when the open found no file of its name and its folder is no file: a
// line for a missing folder (how to make it), one for each place where a
// file that the user likely meant was found, and where the export must go
// when neither of these came. The checks look whether names exist, and at
// the first bytes of a file.
std::vector<std::string> load_failure_hints(const Load &load, Language language, bool gbk_excel = gbk_code_page());

// After an empty report, with start the export's first bytes: why no row is
// active power, as far as the rows and those bytes tell, the file's format
// first. Empty when P_list holds a reading; then nothing is looked at.
std::string empty_report_note(std::span<const double> P_list, std::string_view start, Language language,
                              bool gbk_excel = gbk_code_page());

// After the report: a note when the file ends inside its last row, whose
// list has fewer than five items; empty otherwise. It looks at the last row
// only, and at none when the file ends in a line end.
std::string cut_short_note(const Load &load, Language language);
