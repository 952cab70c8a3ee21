#include "explain.hpp"

#include <algorithm>
#include <array>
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

// The folders where the search looks, as Windows paths: input_folder, the
// Desktops in the account's OneDrive folders, other folders of the
// account, and the Desktop and Downloads of the user who runs the program
// where they are others than the account's.
std::vector<std::string> in_input_folder(const OwnFolders &) { return {std::string(input_folder)}; }

std::vector<std::string> in_onedrive(const OwnFolders &)
{
    std::vector<std::string> folders;
    for (const std::string &onedrive : names_starting_with(host_path(account_folder), onedrive_folder))
        if (onedrive == onedrive_folder || onedrive.starts_with(work_onedrive_prefix))
            for (const std::string_view desktop : onedrive_desktops)
                folders.push_back(std::string(account_folder) + "\\" + onedrive + "\\" + std::string(desktop));
    return folders;
}

std::vector<std::string> in_account(const OwnFolders &)
{
    std::vector<std::string> folders;
    for (const std::string_view other : {downloads_folder, chinese_desktop})
        folders.push_back(std::string(account_folder) + "\\" + std::string(other));
    return folders;
}

std::vector<std::string> unless_the_accounts(const std::string &own, std::string_view accounts)
{
    if (own.empty() || same_folder(own, host_path(accounts)))
        return {};
    return {own};
}

std::vector<std::string> in_own_desktop(const OwnFolders &own)
{
    return unless_the_accounts(own.desktop, input_folder);
}

std::vector<std::string> in_own_downloads(const OwnFolders &own)
{
    return unless_the_accounts(own.downloads, std::string(account_folder) + "\\" + std::string(downloads_folder));
}

// The names that the search looks for in a folder.
template <const auto &names>
std::vector<std::string> named(const std::string &)
{
    return {std::begin(names), std::end(names)};
}

std::vector<std::string> copy_names(const std::string &folder)
{
    std::vector<std::string> names = names_starting_with(host_path(folder), input_stem);
    std::erase_if(names, [](const std::string &name) { return !is_copy_name(name); });
    return names;
}

inline constexpr std::array<std::string_view, 1> shortcut_names = {shortcut_name};
inline constexpr std::array<std::string_view, 1> input_names = {input_name};

// What a hint found tells the user to do with it: rename it to input_name
// (a file in UTF-16 needs a Save As instead), save it again as CSV under
// that name, or move it to input_folder.
enum class Fix { rename, resave, move };

// A row of the search after a failed open: where to look, which names, and
// the hint for each that is a file there.
struct SearchRow {
    std::vector<std::string> (*folders)(const OwnFolders &);
    std::vector<std::string> (*names)(const std::string &folder);
    Message hint;
    Fix fix;
};

// The search, walked in this order, each row's finds in the order of its
// folders and names: first what is in input_folder under another name (an
// extension that Explorer hid, a workbook, a second download or a copy, a
// shortcut), which only wants a rename or a Save As; then the export under
// its own name in the wrong folder, the account's before the user's own.
constexpr SearchRow search[] = {
    {in_input_folder, named<text_names>, Message::hint_other_name, Fix::rename},
    {in_input_folder, named<workbook_names>, Message::hint_workbook_file, Fix::resave},
    {in_input_folder, copy_names, Message::hint_copy_name, Fix::rename},
    {in_input_folder, named<shortcut_names>, Message::hint_shortcut, Fix::move},
    {in_onedrive, named<input_names>, Message::hint_onedrive, Fix::move},
    {in_account, named<input_names>, Message::hint_move, Fix::move},
    {in_own_desktop, named<input_names>, Message::hint_own_desktop, Fix::move},
    {in_own_downloads, named<input_names>, Message::hint_move, Fix::move},
};

void add_found(Hints &hints, const SearchRow &row, const std::string &path)
{
    const std::string folder = host_path(input_folder);
    if (row.fix == Fix::move)
        hints.add(row.hint, {path, folder});
    else if (row.fix == Fix::rename && is_utf16(first_bytes(path, utf16_probe)))
        hints.add(Message::hint_utf16_file, {path, input_name, hints.save_advice()});
    else
        hints.add(row.hint, {path, input_name, hints.save_advice()});
}

// Where the export is not, and what the search finds; where the export
// goes when it finds nothing.
void add_location_hints(Hints &hints)
{
    const std::size_t before = hints.lines.size();
    const std::string folder = host_path(input_folder), account = host_path(account_folder);
    const OwnFolders own = own_folders();
    if (!is_folder(folder)) {
        if (!own.profile.empty() && same_folder(own.profile, account))
            hints.add(Message::hint_make_desktop, {folder, account, input_folder_name});
        else
            hints.add(Message::hint_no_folder, {folder});
    }
    for (const SearchRow &row : search)
        for (const std::string &in : row.folders(own))
            for (const std::string &name : row.names(in))
                if (const std::string path = host_path(in + "\\" + name); is_file(path))
                    add_found(hints, row, path);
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
    // The keys view the names inside the rows, without a copy, so the rows must stay in place and
    // unchanged while counts and names are in use.
    std::unordered_map<std::string_view, Count> counts;
    std::size_t index = 0;
    sample_rows.for_each_segment(sample_count, [&](std::span<const SampleRow> rows) {
        // index counts every row, but try_emplace leaves an existing entry alone, so first keeps
        // the row where a name first appeared. For the names A, B, A the entry of A ends with rows
        // 2 and first 0.
        for (const SampleRow &row : rows)
            ++counts.try_emplace(name_of(row), Count{0, index++}).first->second.rows;
    });
    std::vector<std::pair<std::string_view, Count>> names(counts.begin(), counts.end());
    const std::size_t shown = std::min(names.size(), names_shown);
    // Only the places to be shown are sorted. The map has no order of its own, so first settles
    // ties.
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
    std::size_t big5 = 0; // active power in Big5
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
            counts.big5 += has_name(row.quantity, big5_active_power_name) ? 1U : 0U;
            counts.lost += lost ? 1U : 0U;
            counts.quoted += quoted ? 1U : 0U;
            counts.empty += quantity.empty() ? 1U : 0U;
        }
    });
    return counts;
}

// The number of tokens in text.
int tokens_in(std::string_view text)
{
    int tokens = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!export_format::blank[static_cast<unsigned char>(text[i])] &&
            (i == 0 || export_format::blank[static_cast<unsigned char>(text[i - 1])]))
            ++tokens;
    return tokens;
}

// The first whole line of the start, numbered from 1 as Notepad numbers
// lines, that holds more tokens than its place in the format gives it: the
// header's, then a row's; 0 when none does. A line ends at a LF, a CR LF
// or a CR alone.
std::size_t first_overfull_line(std::string_view start)
{
    int limit = export_format::header_tokens;
    std::size_t number = 1;
    for (std::size_t end = start.find_first_of("\r\n"); end != std::string_view::npos;
         end = start.find_first_of("\r\n"), ++number) {
        if (tokens_in(start.substr(0, end)) > limit)
            return number;
        start.remove_prefix(start.substr(end).starts_with("\r\n") ? end + 2 : end + 1);
        limit = export_format::row_tokens;
    }
    return 0;
}

// What the notes on an export are drawn from: its first bytes and what its
// rows show, and the user's language and Excel.
struct ExportFacts {
    std::string_view start;
    RowCounts rows;
    Language language;
    bool gbk_excel;

    std::string resave() const { return advice(language, gbk_excel); }
    std::string utf8_resave() const { return advice(language, gbk_excel, Message::advice_utf8); }
    bool none_has_a_fifth_item() const { return rows.empty == sample_count; }
};

using NoteArgs = std::array<std::string, 3>;

// A note on an empty report: its message, the test whether it applies and
// its message's arguments; and whether the file is text, so that its last
// row is a row of the export.
struct NoteRow {
    Message message;
    bool (*applies)(const ExportFacts &);
    NoteArgs (*args)(const ExportFacts &);
    bool is_text = true;
};

NoteArgs no_args(const ExportFacts &) { return {}; }
NoteArgs resave_args(const ExportFacts &facts) { return {facts.resave()}; }

// The notes on an empty report, asked in this order; the first that
// applies is given, so that each cause comes before those that it sets
// off too. An empty file, a workbook and UTF-16 text first: the rows of
// the last two are none of the export's, so nothing that they show tells
// more; then no rows at all. Then the names in other bytes: active power
// in UTF-8, its rows there to be had back; in Big5, which only a new export
// gives back, as it does names of ?, whatever the file was saved as after;
// the mark of UTF-8, with none of these. Then the separators, which leave every row without
// a fifth item, before the quotes around a whole name and a blank in an
// item, which shortens only some rows. Last, the names that the rows have.
constexpr NoteRow notes[] = {
    {Message::empty_file, [](const ExportFacts &f) { return f.start.empty(); }, no_args},
    {Message::workbook, [](const ExportFacts &f) { return is_workbook(f.start); }, resave_args, false},
    {Message::utf16_export, [](const ExportFacts &f) { return is_utf16(f.start); }, resave_args, false},
    {Message::no_rows, [](const ExportFacts &) { return sample_count == 0; }, no_args},
    {Message::utf8_export, [](const ExportFacts &f) { return f.rows.utf8 != 0; },
     [](const ExportFacts &f) -> NoteArgs {
         return {std::to_string(f.rows.utf8), shown_name(active_power_name), f.utf8_resave()};
     }},
    {Message::big5_export, [](const ExportFacts &f) { return f.rows.big5 != 0; },
     [](const ExportFacts &f) -> NoteArgs {
         return {std::to_string(f.rows.big5), shown_name(active_power_name)};
     }},
    {Message::lost_names, [](const ExportFacts &f) { return f.rows.lost != 0; }, no_args},
    {Message::utf8_marked_export, [](const ExportFacts &f) { return f.start.starts_with(utf8_mark); },
     [](const ExportFacts &f) -> NoteArgs { return {f.utf8_resave()}; }},
    {Message::tabbed_export,
     [](const ExportFacts &f) {
         return f.none_has_a_fifth_item() && f.start.find(tab_separator) != std::string_view::npos;
     },
     resave_args},
    {Message::semicolon_export,
     [](const ExportFacts &f) {
         return f.none_has_a_fifth_item() && f.start.find(semicolon_separator) != std::string_view::npos;
     },
     resave_args},
    {Message::quoted_export, [](const ExportFacts &f) { return f.rows.quoted != 0; },
     [](const ExportFacts &f) -> NoteArgs {
         return {std::to_string(f.rows.quoted), f.resave(), shown_name(active_power_name)};
     }},
    {Message::blank_in_items,
     [](const ExportFacts &f) { return f.rows.empty != 0 && first_overfull_line(f.start) != 0; },
     [](const ExportFacts &f) -> NoteArgs { return {std::to_string(first_overfull_line(f.start))}; }},
    {Message::no_active_power, [](const ExportFacts &) { return true; },
     [](const ExportFacts &f) -> NoteArgs {
         return {std::to_string(sample_count), shown_name(active_power_name), most_common_names(f.language)};
     }},
};

const NoteRow &first_note(const ExportFacts &facts)
{
    return *std::find_if(std::begin(notes), std::end(notes), [&](const NoteRow &note) { return note.applies(facts); });
}

// Whether the file ends inside its last row where that row could have
// held an active-power reading: in a row's first token, in a list of fewer
// than five items, or in an item 5 that is the first bytes of the name.
bool may_have_lost_the_last_reading(const Load &load)
{
    if (load.line_end)
        return false;
    if (load.half_row)
        return true;
    if (sample_count == 0)
        return false;
    constexpr std::string_view name(active_power_name, sizeof active_power_name - 1);
    const std::string_view quantity = name_of(sample_rows[sample_count - 1]);
    return quantity.size() < name.size() && name.starts_with(quantity);
}

} // namespace

std::vector<std::string> load_failure_hints(const Load &load, Language language, bool gbk_excel)
{
    Hints hints{{}, language, gbk_excel};
    const std::string input = host_path(input_path), folder = host_path(input_folder);
    if (is_held_elsewhere(load.error))
        hints.add(Message::hint_held_elsewhere, {});
    if (is_folder(input))
        hints.add(Message::hint_input_is_folder, {input, folder, input_name});
    if (is_file(folder))
        hints.add(Message::hint_folder_is_file, {folder, host_path(account_folder), input_folder_name});
    // A folder that is a file fails an open as a missing name does on Windows.
    else if (!load.opened && is_not_found(load.error))
        add_location_hints(hints);
    return hints.lines;
}

std::vector<Message> note_order()
{
    std::vector<Message> order;
    for (const NoteRow &note : notes)
        order.push_back(note.message);
    return order;
}

ExportNotes export_notes(std::span<const double> P_list, const Load &load, Language language, bool gbk_excel)
{
    ExportNotes said;
    bool is_text = true;
    if (P_list.empty()) {
        const ExportFacts facts{load.start, count_rows(), language, gbk_excel};
        const NoteRow &note = first_note(facts);
        const NoteArgs args = note.args(facts);
        said.empty_report = say(note.message, language, {args[0], args[1], args[2]});
        is_text = note.is_text;
    }
    if (is_text && may_have_lost_the_last_reading(load))
        said.last_row = say(Message::last_row_cut, language);
    return said;
}
