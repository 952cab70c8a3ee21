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

// After the export failed to load: a line for what holds it open or stands
// at its path and, when no file has its name, one for each place where a
// file that the user likely meant was found, or else for where it must go.
// The checks look whether names exist, and at the first bytes of a file.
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
