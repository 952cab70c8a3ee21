#include "explain.hpp"

#include <algorithm>
#include <cctype>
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

// Whether the file starts as UTF-16 text does: with a byte order mark, or
// with a zero in every other byte.
bool is_utf16(std::string_view start)
{
    if (std::any_of(utf16_marks.begin(), utf16_marks.end(),
                    [&](std::string_view mark) { return start.starts_with(mark); }))
        return true;
    const std::size_t probe = std::min(start.size(), utf16_probe) & ~std::size_t{1};
    // Whether the bytes at even, or odd, offsets of two characters or more
    // are all zero.
    bool even = probe >= 4, odd = even;
    for (std::size_t i = 0; i < probe; i += 2) {
        even = even && start[i] == '\0';
        odd = odd && start[i + 1] == '\0';
    }
    return even != odd;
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

// The advice on a file in another format: where_gbk where Excel saves CSV in
// GBK, a new export from the meter software where it does not.
std::string advice(Language language, bool gbk_excel, Message where_gbk = Message::advice_save_csv)
{
    return say(gbk_excel ? where_gbk : Message::advice_new_export, language);
}

// The hints of a failed open, in the user's language, with the advice that
// suits this Windows.
struct Hints {
    std::vector<std::string> lines;
    Language language;
    bool gbk_excel;

    void add(Message message, std::initializer_list<std::string_view> args)
    {
        lines.push_back(say(message, language, args));
    }
    std::string save_advice() const { return advice(language, gbk_excel); }
};

// Whether text is a count in brackets, as "(2)".
bool is_count(std::string_view text)
{
    return text.size() >= 3 && text.front() == '(' && text.back() == ')' &&
           std::all_of(text.begin() + 1, text.end() - 1,
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// Whether name is input_name as a second download or a copy names it.
bool is_copy_name(std::string_view name)
{
    if (name.size() <= input_stem.size() + input_extension.size() || !name.starts_with(input_stem) ||
        !name.ends_with(input_extension))
        return false;
    std::string_view mark = name.substr(input_stem.size(), name.size() - input_name.size());
    for (const std::string_view copy : copy_marks)
        if (mark.starts_with(copy)) {
            mark.remove_prefix(copy.size());
            if (mark.empty())
                return true;
            break;
        }
    if (mark.starts_with(' '))
        mark.remove_prefix(1);
    return is_count(mark);
}

// A file to be renamed to input_name; one in UTF-16 needs a Save As instead.
void hint_rename(Hints &hints, const std::string &path, Message message)
{
    if (is_utf16(first_bytes(path, utf16_probe)))
        hints.add(Message::hint_utf16_file, {path, input_name, hints.save_advice()});
    else
        hints.add(message, {path, input_name});
}

void hint_names_in_folder(Hints &hints)
{
    for (const std::string_view name : text_names)
        if (const std::string path = below(input_folder, name); is_file(path))
            hint_rename(hints, path, Message::hint_other_name);
    for (const std::string_view name : workbook_names)
        if (const std::string path = below(input_folder, name); is_file(path))
            hints.add(Message::hint_workbook_file, {path, input_name, hints.save_advice()});
    for (const std::string &name : names_starting_with(host_path(input_folder), input_stem))
        if (const std::string path = below(input_folder, name); is_copy_name(name) && is_file(path))
            hint_rename(hints, path, Message::hint_copy_name);
    if (const std::string path = below(input_folder, std::string(input_name) + std::string(shortcut_extension));
        is_file(path))
        hints.add(Message::hint_shortcut, {path, host_path(input_folder)});
}

// The export in other folders of the account, and in those of the user who
// runs the program where they are others.
void hint_other_folders(Hints &hints, const OwnFolders &own)
{
    const std::string folder = host_path(input_folder), name(input_name);
    for (const std::string &path : onedrive_exports())
        hints.add(Message::hint_onedrive, {path, folder});
    for (const std::string_view other : {downloads_folder, chinese_desktop})
        if (const std::string path = below(account_folder, std::string(other) + "\\" + name); is_file(path))
            hints.add(Message::hint_move, {path, folder});
    const std::string downloads = host_path(std::string(account_folder) + "\\" + std::string(downloads_folder));
    const struct {
        const std::string &own, &other;
        Message message;
    } owns[] = {{own.desktop, folder, Message::hint_own_desktop}, {own.downloads, downloads, Message::hint_move}};
    for (const auto &o : owns)
        if (const std::string path = o.own + "\\" + name;
            !o.own.empty() && !same_folder(o.own, o.other) && is_file(path))
            hints.add(o.message, {path, folder});
}

void add_location_hints(Hints &hints)
{
    const std::size_t before = hints.lines.size();
    const std::string folder = host_path(input_folder);
    const OwnFolders own = own_folders();
    if (is_folder(folder))
        hint_names_in_folder(hints);
    else if (!own.profile.empty() && same_folder(own.profile, host_path(account_folder)))
        hints.add(Message::hint_make_desktop, {folder, host_path(account_folder)});
    else
        hints.add(Message::hint_no_folder, {folder});
    hint_other_folders(hints, own);
    if (hints.lines.size() == before)
        hints.add(Message::hint_where_it_goes, {folder, input_name});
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

// What the rows' quantities show of the export's format, in one pass.
struct RowCounts {
    std::size_t utf8 = 0; // active power in UTF-8
    std::size_t lost = 0; // names made only of lost_character
    std::size_t quoted = 0; // active power in quotes
    std::size_t empty = 0; // no fifth item
};

RowCounts count_rows()
{
    constexpr std::string_view name(active_power_name, sizeof active_power_name - 1);
    RowCounts counts;
    sample_rows.for_each_segment(sample_count, [&](std::span<const SampleRow> rows) {
        for (const SampleRow &row : rows) {
            const std::string_view quantity = name_of(row);
            const bool lost = !quantity.empty() && quantity.find_first_not_of(lost_character) == std::string_view::npos;
            const bool quoted = quantity.size() == name.size() + 2 && quantity.front() == item_quote &&
                                quantity.back() == item_quote && quantity.substr(1, name.size()) == name;
            counts.utf8 += has_name(row.quantity, utf8_active_power_name) ? 1U : 0U;
            counts.lost += lost ? 1U : 0U;
            counts.quoted += quoted ? 1U : 0U;
            counts.empty += quantity.empty() ? 1U : 0U;
        }
    });
    return counts;
}

// Whether a whole line of the start holds more tokens than its place in the
// format gives it: the header's, then a row's.
bool has_blank_in_items(std::string_view start)
{
    int limit = export_format::header_tokens;
    for (std::size_t end = start.find('\n'); end != std::string_view::npos; end = start.find('\n')) {
        int tokens = 0;
        for (std::size_t i = 0; i < end; ++i)
            if (!export_format::blank[static_cast<unsigned char>(start[i])] &&
                (i == 0 || export_format::blank[static_cast<unsigned char>(start[i - 1])]))
                ++tokens;
        if (tokens > limit)
            return true;
        start.remove_prefix(end + 1);
        limit = export_format::row_tokens;
    }
    return false;
}

// Why rows were read but none is active power: a format that the rows show,
// the first found of those in this order, or else the names most rows have.
std::string rows_note(std::string_view start, Language language, bool gbk_excel)
{
    const RowCounts counts = count_rows();
    const std::string name = shown_name(active_power_name);
    const std::string resave = advice(language, gbk_excel),
                      utf8_resave = advice(language, gbk_excel, Message::advice_utf8);
    if (counts.utf8 != 0)
        return say(Message::utf8_export, language, {std::to_string(counts.utf8), name, utf8_resave});
    if (start.starts_with(utf8_mark))
        return say(Message::utf8_marked_export, language, {utf8_resave});
    if (counts.lost != 0)
        return say(Message::lost_names, language);
    if (counts.empty == sample_count && start.find('\t') != std::string_view::npos)
        return say(Message::tabbed_export, language, {resave});
    if (counts.quoted != 0)
        return say(Message::quoted_export, language, {std::to_string(counts.quoted), resave, name});
    if (counts.empty != 0 && has_blank_in_items(start))
        return say(Message::blank_in_items, language, {std::to_string(counts.empty), std::to_string(sample_count)});
    return say(Message::no_active_power, language, {std::to_string(sample_count), name, most_common_names(language)});
}

} // namespace

std::vector<std::string> load_failure_hints(const Load &load, Language language, bool gbk_excel)
{
    Hints hints{{}, language, gbk_excel};
    const std::string input = host_path(input_path), folder = host_path(input_folder);
    if (is_held_elsewhere(load.error))
        hints.add(Message::hint_held_elsewhere, {});
    if (is_folder(input))
        hints.add(Message::hint_input_is_folder, {input});
    if (is_file(folder))
        hints.add(Message::hint_folder_is_file, {folder});
    // A folder that is a file fails an open as a missing name does on Windows.
    else if (!load.opened && is_not_found(load.error))
        add_location_hints(hints);
    return hints.lines;
}

std::string empty_report_note(std::span<const double> P_list, std::string_view start, Language language, bool gbk_excel)
{
    if (!P_list.empty())
        return {};
    if (is_workbook(start))
        return say(Message::workbook, language, {advice(language, gbk_excel)});
    if (is_utf16(start))
        return say(Message::utf16_export, language, {advice(language, gbk_excel)});
    if (sample_count == 0)
        return say(start.empty() ? Message::empty_file : Message::no_rows, language);
    return rows_note(start, language, gbk_excel);
}

std::string cut_short_note(const Load &load, Language language)
{
    if (load.line_end || sample_count == 0 || is_workbook(load.start) || is_utf16(load.start) ||
        sample_rows[sample_count - 1].quantity[0] != '\0')
        return {};
    return say(Message::last_row_cut, language);
}
