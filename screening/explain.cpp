#include "explain.hpp"

#include <algorithm>
#include <cstring>
#include <span>
#include <unordered_map>

#include "config.hpp"
#include "measurement/samples.hpp"
#include "messages.hpp"
#include "platform/file_probe.hpp"
#include "platform/gbk_text.hpp"
#include "platform/host_path.hpp"

namespace {

// A Windows path below folder, as the host names it.
std::string below(std::string_view folder, std::string_view name)
{
    return host_path(std::string(folder) + "\\" + std::string(name));
}

bool same_folder(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The exports in the OneDrive Desktops of the account.
std::vector<std::string> onedrive_exports()
{
    std::vector<std::string> found;
    for (const std::string &onedrive : names_starting_with(host_path(account_folder), onedrive_folder)) {
        if (onedrive != onedrive_folder && !onedrive.starts_with(work_onedrive_prefix))
            continue;
        for (const std::string_view desktop : onedrive_desktops) {
            const std::string path =
                below(account_folder, onedrive + "\\" + std::string(desktop) + "\\" + std::string(input_name));
            if (is_file(path))
                found.push_back(path);
        }
    }
    return found;
}

void add_location_hints(std::vector<std::string> &hints, Language language)
{
    const std::string folder = host_path(input_folder);
    if (!is_folder(folder)) {
        hints.push_back(say(Message::hint_no_folder, language, {folder}));
    } else {
        const auto hint_each = [&](std::span<const std::string_view> names, Message message) {
            for (const std::string_view name : names)
                if (const std::string path = below(input_folder, name); is_file(path))
                    hints.push_back(say(message, language, {path, input_name}));
        };
        hint_each(text_names, Message::hint_other_name);
        hint_each(workbook_names, Message::hint_workbook_file);
    }
    for (const std::string &path : onedrive_exports())
        hints.push_back(say(Message::hint_onedrive, language, {path, folder}));
    const std::string desktop = own_desktop();
    if (!desktop.empty() && !same_folder(desktop, folder)) {
        const std::string path = desktop + "\\" + std::string(input_name);
        if (is_file(path))
            hints.push_back(say(Message::hint_own_desktop, language, {path, folder}));
    }
}

bool is_workbook(std::string_view start)
{
    return std::any_of(workbook_signatures.begin(), workbook_signatures.end(),
                       [&](std::string_view signature) { return start.starts_with(signature); });
}

std::string_view name_of(const SampleRow &row) { return {row.quantity, strnlen(row.quantity, sizeof row.quantity)}; }

// The quantities that most rows name, each with its count, the first named
// first among equals.
std::string most_common_names(Language language)
{
    struct Count {
        std::size_t rows, first;
    };
    std::unordered_map<std::string_view, Count> counts;
    std::size_t index = 0;
    sample_rows.for_each_segment(sample_count, [&](std::span<const SampleRow> rows) {
        for (const SampleRow &row : rows)
            ++counts.try_emplace(name_of(row), Count{0, index++}).first->second.rows;
    });
    std::vector<std::pair<std::string_view, Count>> names(counts.begin(), counts.end());
    const std::size_t shown = std::min(names.size(), names_shown);
    std::partial_sort(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(shown), names.end(),
                      [](const auto &a, const auto &b) {
                          return a.second.rows != b.second.rows ? a.second.rows > b.second.rows
                                                                : a.second.first < b.second.first;
                      });
    std::string list;
    for (std::size_t i = 0; i < shown; ++i) {
        const std::string name =
            names[i].first.empty() ? say(Message::empty_name, language) : shown_name(names[i].first);
        if (i != 0)
            list += say(Message::name_separator, language);
        list += say(Message::name_count, language, {name, std::to_string(names[i].second.rows)});
    }
    return list;
}

std::size_t utf8_active_power_rows()
{
    std::size_t count = 0;
    sample_rows.for_each_segment(sample_count, [&](std::span<const SampleRow> rows) {
        for (const SampleRow &row : rows)
            if (has_name(row.quantity, utf8_active_power_name))
                ++count;
    });
    return count;
}

} // namespace

std::vector<std::string> open_failure_hints(SystemError error, Language language)
{
    std::vector<std::string> hints;
    if (is_held_elsewhere(error))
        hints.push_back(say(Message::hint_held_elsewhere, language));
    else if (is_not_found(error))
        add_location_hints(hints, language);
    return hints;
}

std::string empty_report_note(std::span<const double> P_list, std::string_view start, Language language)
{
    if (!P_list.empty())
        return {};
    if (is_workbook(start))
        return say(Message::workbook, language);
    if (sample_count == 0)
        return say(Message::no_rows, language);
    if (const std::size_t utf8_rows = utf8_active_power_rows(); utf8_rows != 0)
        return say(Message::utf8_export, language, {std::to_string(utf8_rows), shown_name(active_power_name)});
    return say(Message::no_active_power, language,
               {std::to_string(sample_count), shown_name(active_power_name), most_common_names(language)});
}
