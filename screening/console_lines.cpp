/*
 * Breaks messages into lines that fit a console. kept_spans first marks the paths, commands and
 * bracket groups that must stay whole; breaks_of then lists, in order, the places outside them
 * where a line may end, each with a rank; fit_line walks that list and takes the best place that
 * fits. join_clauses packs clauses into lines first and hands each line to fit_line. Positions are
 * byte offsets into UTF-8 text, while widths are columns, so the two must not be mixed.
 */
#include "console_lines.hpp"

#include <algorithm>
#include <optional>

#include "config.hpp"
#include "platform/console.hpp"

namespace {

// What a line that goes on after a break starts with.
constexpr std::string_view indent = "  ";

// The full-width signs after which a Chinese clause ends.
constexpr std::string_view clause_ends[] = {"\xEF\xBC\x8C", "\xEF\xBC\x9B", "\xEF\xBC\x9A", "\xE3\x80\x82",
                                            "\xE3\x80\x81"}; // ，；：。、
constexpr std::string_view wide_open = "\xEF\xBC\x88", wide_close = "\xEF\xBC\x89"; // （）

// Half open: to is the first byte after the span.
struct Span {
    std::size_t from, to;
};

// The length of the full-width clause end at i; 0 when none is there.
std::size_t wide_clause_end(std::string_view line, std::size_t i)
{
    for (const std::string_view end : clause_ends)
        if (line.substr(i).starts_with(end))
            return end.size();
    return 0;
}

// The sign must end the line or stand before a blank, so the comma of "1,000" and the colon of
// "C:\" end no clause.
bool is_ascii_clause_end(std::string_view line, std::size_t i)
{
    return (line[i] == ',' || line[i] == ';' || line[i] == ':') && (i + 1 == line.size() || line[i + 1] == ' ');
}

// Where the clause that holds i ends: at the next clause end, or the line's.
std::size_t clause_end_after(std::string_view line, std::size_t i)
{
    for (; i < line.size(); ++i)
        if (is_ascii_clause_end(line, i) || wide_clause_end(line, i) != 0)
            return i;
    return line.size();
}

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_alnum(char c) { return is_lower(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Whether the words from a blank to the end of the clause still belong to
// a path: another folder follows, or a file name of words that are not the
// sentence's, such as a copy's name that Explorer gives with " - Copy".
bool path_goes_on(std::string_view rest)
{
    // path_end stops at such a bracket, so what follows it says nothing about the path.
    rest = rest.substr(0, rest.find(wide_open));
    if (rest.find_first_of("\\/") != std::string_view::npos)
        return true;
    // A lower-case word after a blank is taken for the sentence's: " is missing.txt" ends the
    // path, " - Copy.csv" goes on to the test of its extension.
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (rest[i] == ' ' && i + 1 < rest.size() && is_lower(rest[i + 1]))
            return false;
    const std::size_t dot = rest.rfind('.');
    // The size counts the dot, so an extension has one to four letters or digits: ".xlsx" is 5 and
    // passes.
    return dot != std::string_view::npos && dot + 1 < rest.size() && rest.size() - dot <= 5 &&
           std::all_of(rest.begin() + static_cast<std::ptrdiff_t>(dot) + 1, rest.end(), is_alnum);
}

bool starts_path(std::string_view line, std::size_t i)
{
    // Keeps the slash of "and/or" from starting a path. Bytes of Chinese characters are not alnum
    // here, so a path may follow one directly.
    if (i != 0 && is_alnum(line[i - 1]))
        return false;
    const std::string_view at = line.substr(i);
    return (at.size() >= 3 && is_alnum(at[0]) && at[1] == ':' && (at[2] == '\\' || at[2] == '/')) ||
           at.starts_with("\\\\") || at.starts_with('/');
}

// The end of the path that starts at from.
std::size_t path_end(std::string_view line, std::size_t from)
{
    std::size_t i = from;
    for (; i < line.size(); ++i) {
        if (is_ascii_clause_end(line, i) || wide_clause_end(line, i) != 0 || line.substr(i).starts_with(wide_open))
            break;
        if (line[i] == ' ') {
            const std::size_t end = clause_end_after(line, i);
            // In "C:\A B\x.csv is open" the first blank has a backslash after it in its clause and
            // stays in the path; the second is followed by a lower-case word and ends it.
            if (!path_goes_on(line.substr(i, end - i)))
                break;
        }
    }
    return i;
}

// The spans that no break may fall inside.
std::vector<Span> kept_spans(std::string_view line)
{
    std::vector<Span> kept;
    for (std::size_t i = 0; i < line.size(); ++i) {
        std::size_t end = i;
        if (line.substr(i).starts_with(report_command)) {
            end = i + report_command.size();
        } else if (starts_path(line, i)) {
            end = path_end(line, i);
        } else if (line[i] == '(' || line.substr(i).starts_with(wide_open)) {
            const std::size_t close = line[i] == '(' ? line.find(')', i) : line.find(wide_close, i);
            // A group with a clause end inside is not kept whole, but the scan goes on into it and
            // still finds a path there. A bracket that is never closed keeps nothing.
            if (close != std::string_view::npos && clause_end_after(line, i) > close)
                end = close + 1;
        }
        if (end > i) {
            kept.push_back({i, end});
            // The loop's own step then resumes at end, so spans never overlap.
            i = end - 1;
        }
    }
    return kept;
}

enum class Kind { lead, word, clause }; // the better break last

struct Break {
    std::size_t at, next; // the line ends at at, the next starts at next
    Kind kind;
};

std::vector<Break> breaks_of(std::string_view line, std::size_t lead)
{
    const std::vector<Span> kept = kept_spans(line);
    const auto inside_kept = [&](std::size_t i) {
        // Strict at both edges: a break just before a span or just after it is allowed.
        return std::any_of(kept.begin(), kept.end(), [&](const Span &s) { return i > s.from && i < s.to; });
    };
    std::vector<Break> breaks;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ' ' && !inside_kept(i) && i + 1 >= lead) {
            // The blank that closes the lead ranks lowest even after a colon: with "prog: text"
            // and a lead of 6, the blank at 5 is Kind::lead, not Kind::clause.
            const Kind kind = i + 1 == lead                               ? Kind::lead
                              : i > 0 && is_ascii_clause_end(line, i - 1) ? Kind::clause
                                                                          : Kind::word;
            breaks.push_back({i, i + 1, kind});
        } else if (line.substr(i).starts_with(wide_open) && i >= lead && !inside_kept(i)) {
            // Chinese may break before an opening bracket.
            breaks.push_back({i, i, Kind::word});
        } else if (const std::size_t n = wide_clause_end(line, i);
                   n != 0 && i + n < line.size() && !inside_kept(i + n) && i + n >= lead) {
            breaks.push_back({i + n, i + n, i + n == lead ? Kind::lead : Kind::clause});
        }
    }
    return breaks;
}

} // namespace

std::vector<std::string> fit_line(std::string_view line, std::size_t lead, std::size_t width)
{
    const std::vector<Break> breaks = breaks_of(line, lead);
    std::vector<std::string> lines;
    std::string_view start_with;
    for (std::size_t start = 0;;) {
        const auto shown = [&](std::size_t end) {
            return std::string(start_with) + std::string(line.substr(start, end - start));
        };
        if (columns_of(shown(line.size())) <= width) {
            lines.push_back(shown(line.size()));
            return lines;
        }
        std::optional<Break> best, first_after;
        for (const Break &b : breaks) {
            // Skips the breaks already passed, and one at start itself, which would add an empty
            // line and never move on.
            if (b.at <= start)
                continue;
            if (!first_after)
                first_after = b;
            // A better kind wins over a later place, and among equals the later wins. "abc, def
            // ghi jkl" at width 12 and lead 0 breaks after the comma, though "abc, def ghi" would
            // fit, then gives "  def ghi" and "  jkl".
            if (columns_of(shown(b.at)) <= width && (!best || b.kind >= best->kind))
                best = b;
        }
        // When nothing fits, the nearest break keeps the overlong line as short as it can be.
        const std::optional<Break> taken = best ? best : first_after;
        if (!taken) {
            lines.push_back(shown(line.size()));
            return lines;
        }
        lines.push_back(shown(taken->at));
        start = taken->next;
        start_with = indent;
    }
}

std::vector<std::string> join_clauses(std::string_view first, std::size_t lead, std::span<const std::string> clauses,
                                      std::string_view separator, std::size_t width)
{
    std::vector<std::pair<std::string, std::size_t>> joined = {{std::string(first), lead}};
    for (const std::string &clause : clauses) {
        // Taken anew for each clause, as push_back below may move the strings.
        std::string &line = joined.back().first;
        if (columns_of(line) + columns_of(separator) + columns_of(clause) <= width)
            line += std::string(separator) + clause;
        else
            joined.push_back({std::string(indent) + clause, indent.size()});
    }
    std::vector<std::string> lines;
    for (const auto &[line, line_lead] : joined)
        for (std::string &fitted : fit_line(line, line_lead, width))
            lines.push_back(std::move(fitted));
    return lines;
}
