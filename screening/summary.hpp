#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "measurement/row_places.hpp"
#include "measurement/samples.hpp"
#include "platform/console.hpp"
#include "platform/user_language.hpp"

// A reading of the report and the row that holds it.
struct Found {
    std::size_t row;
    double reading;
};

// What the report's readings show, P_list with its flags WT, beyond
// themselves.
struct Findings {
    std::size_t readings = 0, above = 0; // how many, and how many flagged 1
    std::optional<Found> highest; // the first of the highest that is a number
    std::optional<Found> first_above, last_above;
    std::size_t not_numbers = 0; // readings whose text is no number, or nan
    std::optional<Found> first_not_number;
    std::size_t shown_as_threshold = 0; // flagged 1, printed as the threshold is
};

// The findings of the report of the loaded rows; all of them for a person at
// a console, otherwise only how many readings are not numbers, which looks
// at no row when the load found none.
Findings find_readings(std::span<const double> P_list, std::span<const std::int32_t> WT, const Load &load,
                       bool at_console);

// The places in the export of the rows that the summary names, when the file
// holds every one of them as it was read; none otherwise.
std::vector<RowPlace> checked_places(const Findings &findings, const char *path);

// A line that says how many readings are not numbers, for a stderr that no
// person reads; empty when all are numbers.
std::string not_numbers_note(const Findings &findings, Language language);

// The lines for the person at a console after a report that holds a
// reading, each fitted to a console of columns: what it found (how
// many readings, how many flagged, the highest, where these are in the
// export's file, the readings that are not numbers and those flagged though
// shown as the threshold), then the notes, then, when window keeps fewer
// lines than the report and what follows it (these lines, then prompt, if
// any, and the line that the cursor waits on), how many of the report it
// kept.
std::vector<std::string> after_report(const Findings &findings, std::span<const RowPlace> places,
                                      const std::vector<std::string> &notes, std::size_t columns, ScreenBuffer window,
                                      std::string_view prompt, Language language);

// The line to say before a report of report_lines lines, when window keeps
// fewer: empty when it keeps them all, or keeps what it likes.
std::vector<std::string> before_report(std::size_t report_lines, ScreenBuffer window, Language language);
