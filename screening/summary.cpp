/*
 * Makes the lines that stand before and after the report: a warning when it is longer than the
 * window, then the summary and the notes. find_readings walks the rows once and gathers counts and
 * notable rows in a Findings, checked_places finds where those rows stand in the file, and
 * after_report puts both into words. The first two need sample_rows as the run saw it, since rows
 * are matched by index and by address. With no places the wording falls back to messages without
 * line and time.
 */
#include "summary.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "config.hpp"
#include "console_lines.hpp"
#include "measurement/reading.hpp"
#include "messages.hpp"
#include "platform/gbk_text.hpp"
#include "report.hpp"

namespace {

// The shortest digits that read back as the same double, unlike Report::reading_text, which pads
// to six decimals: 0.5 gives 0.5 here and 0.500000 there. The shortest form of a double fits in 32
// characters.
std::string threshold_text()
{
    char text[32];
    char *end = std::to_chars(std::begin(text), std::end(text), threshold).ptr;
    return std::string(std::begin(text), end);
}

bool is_active_power(const SampleRow &row) { return has_name(row.quantity, active_power_name); }

// Whether value, flagged 1, prints as the threshold does.
bool shown_as_threshold(double value)
{
    // Formatted at the first call and kept for the later ones.
    static const std::string shown = Report::reading_text(threshold);
    // Only a reading short of the threshold's next printed value can be.
    return value < threshold + 1e-6 && Report::reading_text(value) == shown;
}

// The readings in row order, each with its row, its flag and whether its
// text is a number.
void add_reading(Findings &found, Found reading, bool flagged, bool number)
{
    // A reading whose text is not a number still counts here and, when flagged, among those above;
    // it only stays out of the highest. The strict comparison keeps the earliest of equal
    // readings: of 5, 7, 7 the second row is held.
    ++found.readings;
    if (!number) {
        ++found.not_numbers;
        if (!found.first_not_number)
            found.first_not_number = reading;
    } else if (!found.highest || reading.reading > found.highest->reading) {
        found.highest = reading;
    }
    if (!flagged)
        return;
    ++found.above;
    if (!found.first_above)
        found.first_above = reading;
    // Overwritten at each flagged reading, so calls must come in row order for it to end at the
    // last one.
    found.last_above = reading;
    found.shown_as_threshold += shown_as_threshold(reading.reading) ? 1U : 0U;
}

// GBK text as the summary shows it: cut to time_bytes at a character's end.
std::string shown_cut(std::string_view gbk)
{
    if (gbk.size() <= time_bytes)
        return shown_name(gbk);
    // Walks from the start, because the second byte of a GBK pair can look like a lone character.
    // With a limit of 5 and three two-byte characters, end goes 2, 4 and stops there, as 6 would
    // pass the limit.
    std::size_t end = 0;
    while (end < time_bytes) {
        const std::size_t next = end + (static_cast<unsigned char>(gbk[end]) >= 0x81 ? 2 : 1);
        if (next > time_bytes)
            break;
        end = next;
    }
    return shown_name(gbk.substr(0, end)) + "\xE2\x80\xA6"; // …
}

struct Place {
    std::string line, time;
};

std::optional<Place> place_of(std::span<const RowPlace> places, const std::optional<Found> &found)
{
    // No place comes back in two cases, nothing found or its row not among places, and callers
    // treat both alike.
    if (!found)
        return std::nullopt;
    const auto at = std::find_if(places.begin(), places.end(), [&](const RowPlace &p) { return p.row == found->row; });
    if (at == places.end())
        return std::nullopt;
    std::string time = shown_cut(at->first_token);
    if (!at->first_item.empty())
        time += " " + shown_cut(at->first_item);
    return Place{std::to_string(at->line), time};
}

// Needs found.highest to be set, which summary_lines checks before the call.
std::string highest_clause(const Findings &found, std::span<const RowPlace> places, Language language)
{
    const std::string reading = Report::reading_text(found.highest->reading);
    const bool one = found.readings == 1;
    if (const std::optional<Place> place = place_of(places, found.highest))
        return say(one ? Message::only_reading_at : Message::highest_at, language, {reading, place->line, place->time});
    return say(one ? Message::only_reading : Message::highest, language, {reading});
}

// The summary, its clauses joined as the window's width lets them.
std::vector<std::string> summary_lines(const Findings &found, std::span<const RowPlace> places, std::size_t width,
                                       Language language)
{
    const std::string counts =
        program_line(say(found.readings == 1 ? Message::summary_of_one : Message::summary, language,
                         {std::to_string(found.readings), std::to_string(found.above), threshold_text(),
                          shown_name(active_power_name)}));
    std::vector<std::string> clauses;
    if (found.highest)
        clauses.push_back(highest_clause(found, places, language));
    const std::optional<Place> first = place_of(places, found.first_above), last = place_of(places, found.last_above);
    // With a single reading above, first and last are the same row, and the clause would name it
    // twice.
    if (found.above > 1 && first && last)
        clauses.push_back(
            say(Message::above_places, language, {threshold_text(), first->line, first->time, last->line, last->time}));
    return join_clauses(counts, program_prefix.size(), clauses, say(Message::summary_separator, language), width);
}

std::string not_numbers_line(const Findings &found, std::span<const RowPlace> places, Language language)
{
    const bool one = found.not_numbers == 1;
    // first_not_number is read only while there are places to compare. A Findings that holds just
    // the count is therefore fine here with empty places, and gets the plain note.
    const auto at = std::find_if(places.begin(), places.end(),
                                 [&](const RowPlace &p) { return p.row == found.first_not_number->row; });
    if (at == places.end())
        return not_numbers_note(found, language);
    return program_line(
        say(one ? Message::one_not_number_at : Message::not_numbers_at, language,
            {std::to_string(found.not_numbers), std::to_string(at->line), shown_cut(at->reading_item)}));
}

void add_fitted(std::vector<std::string> &lines, const std::string &line, std::size_t width)
{
    for (std::string &fitted : fit_line(line, program_prefix.size(), width))
        lines.push_back(std::move(fitted));
}

// The rows that the summary names, in rising order.
std::vector<std::size_t> rows_to_look_up(const Findings &findings)
{
    std::vector<std::size_t> rows;
    for (const std::optional<Found> &found :
         {findings.highest, findings.first_above, findings.last_above, findings.first_not_number})
        if (found)
            rows.push_back(found->row);
    // One row can be the highest and also the first or last above. Sorting brings equal rows
    // together, which unique needs: 7, 3, 7 becomes 3, 7.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

} // namespace

Findings find_readings(std::span<const double> P_list, std::span<const std::int32_t> WT, const Load &load,
                       bool at_console)
{
    Findings found;
    const std::vector<const SampleRow *> &noted = load.rows_without_number;
    // Away from the console only the count is filled, from the rows that the load noted, without a
    // walk over sample_rows.
    if (!at_console) {
        found.not_numbers = static_cast<std::size_t>(
            std::count_if(noted.begin(), noted.end(), [](const SampleRow *row) { return is_active_power(*row); }));
        return found;
    }
    // Both lists are in row order.
    std::size_t row = 0, next_noted = 0;
    sample_rows.for_each_segment(sample_count, [&](std::span<const SampleRow> rows) {
        for (const SampleRow &sample : rows) {
            // noted points into sample_rows, so addresses tell whether this is the next noted row.
            // The cursor moves past noted rows of other quantities too, or it would stick at the
            // first of them.
            const bool was_noted = next_noted < noted.size() && noted[next_noted] == &sample;
            next_noted += was_noted ? 1U : 0U;
            if (is_active_power(sample)) {
                // The count of readings so far is the index into P_list and WT, which hold
                // active-power rows only. If rows 0 and 2 are active power and row 1 is not, row 2
                // takes P_list[1].
                const std::size_t at = found.readings;
                add_reading(found, {row, P_list[at]}, WT[at] == 1, !was_noted && !std::isnan(P_list[at]));
            }
            ++row;
        }
    });
    return found;
}

std::vector<RowPlace> checked_places(const Findings &findings, const char *path)
{
    const std::vector<std::size_t> rows = rows_to_look_up(findings);
    std::vector<RowPlace> places = find_row_places(path, rows, time_bytes);
    // A file changed since it was read would name another row's line.
    const auto as_read = [](const RowPlace &place) {
        // NaN never equals itself, so two unreadable texts are matched by isnan instead.
        const double read = sample_rows[place.row].reading, now = to_reading(place.reading_item);
        return std::isnan(read) ? std::isnan(now) : read == now;
    };
    // One missing or differing row drops all places, since the others can then no longer be relied
    // on.
    if (places.size() != rows.size() || !std::all_of(places.begin(), places.end(), as_read))
        return {};
    return places;
}

std::string not_numbers_note(const Findings &findings, Language language)
{
    if (findings.not_numbers == 0)
        return {};
    return program_line(say(findings.not_numbers == 1 ? Message::one_not_number : Message::not_numbers, language,
                            {std::to_string(findings.not_numbers)}));
}

std::vector<std::string> after_report(const Findings &findings, std::span<const RowPlace> places,
                                      const std::vector<std::string> &notes, std::size_t columns, ScreenBuffer window,
                                      std::string_view prompt, Language language)
{
    const std::size_t width = line_width(columns);
    std::vector<std::string> lines = summary_lines(findings, places, width, language);
    if (findings.not_numbers != 0)
        add_fitted(lines, not_numbers_line(findings, places, language), width);
    if (findings.shown_as_threshold != 0)
        add_fitted(
            lines,
            program_line(
                say(findings.shown_as_threshold == 1 ? Message::one_shown_as_threshold : Message::shown_as_threshold,
                    language,
                    {std::to_string(findings.shown_as_threshold), Report::reading_text(threshold), threshold_text()})),
            width);
    for (const std::string &note : notes)
        add_fitted(lines, note, width);
    // One line for each reading and one for each flag.
    const std::size_t report_lines = 2 * findings.readings;
    const auto filled = [&](std::string_view line) { return lines_filled(line, window.columns); };
    std::size_t below = (prompt.empty() ? 0 : filled(prompt)) + 1;
    for (const std::string &line : lines)
        below += filled(line);
    // With 100 readings and 5 lines below, a window of 205 lines holds all and one of 204 does
    // not. A window of 0 lines skips the check.
    if (window.lines == 0 || report_lines + below <= window.lines)
        return lines;
    // Its count of lines kept has no more digits than the report's count.
    const std::string count = std::to_string(report_lines);
    const auto kept_line = [&](const std::string &kept) {
        return fit_line(program_line(say(Message::long_report, language, {kept, count, report_command})),
                        program_prefix.size(), width);
    };
    // The extra line itself pushes report lines out, so its height is counted before the lines
    // kept are worked out. With 300 window lines, 5 below and 2 for this line, 293 are kept.
    std::size_t taken = below;
    for (const std::string &line : kept_line(count))
        taken += filled(line);
    // The subtraction is unsigned and would wrap to a huge count if the lines below alone overfill
    // the window.
    const std::size_t kept = window.lines > taken ? window.lines - taken : 0;
    for (std::string &line : kept_line(std::to_string(kept)))
        lines.push_back(std::move(line));
    return lines;
}

std::vector<std::string> before_report(std::size_t report_lines, ScreenBuffer window, Language language)
{
    // A report that exactly fills the window gets no warning; neither does a window of 0 lines.
    if (window.lines == 0 || report_lines <= window.lines)
        return {};
    return fit_line(program_line(say(Message::report_too_long, language,
                                     {std::to_string(report_lines), std::to_string(window.lines), report_command})),
                    program_prefix.size(), line_width(window.columns));
}
