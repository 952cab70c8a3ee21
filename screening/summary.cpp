#include "summary.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "config.hpp"
#include "messages.hpp"
#include "platform/gbk_text.hpp"
#include "report.hpp"

namespace {

// The highest reading that is a number; nan only when none is.
double highest(std::span<const double> P_list)
{
    double top = P_list.front();
    for (const double reading : P_list)
        if (!std::isnan(reading) && (std::isnan(top) || reading > top))
            top = reading;
    return top;
}

std::string summary_line(std::span<const double> P_list, std::span<const std::int32_t> WT, Language language)
{
    char threshold_text[32];
    const char *end = std::to_chars(std::begin(threshold_text), std::end(threshold_text), threshold).ptr;
    const std::string above = std::to_string(std::count(WT.begin(), WT.end(), 1));
    return program_line(say(P_list.size() == 1 ? Message::summary_of_one : Message::summary, language,
                            {std::to_string(P_list.size()), above, std::string_view(threshold_text, end),
                             Report::reading_text(highest(P_list)), shown_name(active_power_name)}));
}

} // namespace

std::vector<std::string> after_report(std::span<const double> P_list, std::span<const std::int32_t> WT,
                                      const std::vector<std::string> &notes, ScreenBuffer window,
                                      std::string_view prompt, Language language)
{
    std::vector<std::string> lines = {summary_line(P_list, WT, language)};
    lines.insert(lines.end(), notes.begin(), notes.end());
    const std::size_t report_lines = P_list.size() + WT.size();
    const auto filled = [&](std::string_view line) { return lines_filled(line, window.columns); };
    std::size_t below = (prompt.empty() ? 0 : filled(prompt)) + 1;
    for (const std::string &line : lines)
        below += filled(line);
    if (window.lines == 0 || report_lines + below <= window.lines)
        return lines;
    // Its count of lines kept has no more digits than the report's count.
    const std::string count = std::to_string(report_lines);
    const std::size_t taken = below + filled(program_line(say(Message::long_report, language, {count, count})));
    const std::size_t kept = window.lines > taken ? window.lines - taken : 0;
    lines.push_back(program_line(say(Message::long_report, language, {std::to_string(kept), count})));
    return lines;
}
