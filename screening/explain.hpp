#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "measurement/samples.hpp"
#include "messages.hpp"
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

// What the program says of the export after its report. After an empty
// one: why no row is active power, as far as the rows and the file's first
// bytes tell, the file's format first. After any report, empty or not: that
// the last row may have lost its reading, when the file does not end in a
// line end; never for a file that the note on an empty report tells is no
// text. Each is empty when there is nothing to say.
struct ExportNotes {
    std::string empty_report, last_row;
};
ExportNotes export_notes(std::span<const double> P_list, const Load &load, Language language,
                         bool gbk_excel = gbk_code_page());

// The messages of the notes on an empty report, in the order that they are
// asked.
std::vector<Message> note_order();
