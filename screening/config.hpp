#pragma once

#include <algorithm>
#include <array>
#include <string_view>

// The export that the meter software writes, its folder and its name;
// every name near it below comes from these.
inline constexpr std::string_view input_path = "C:\\Users\\Zemlor\\Desktop\\s1.csv";
inline constexpr std::string_view input_folder = input_path.substr(0, input_path.rfind('\\'));
inline constexpr std::string_view input_name = input_path.substr(input_path.rfind('\\') + 1);
inline constexpr std::string_view input_folder_name = input_folder.substr(input_folder.rfind('\\') + 1);
inline constexpr std::string_view input_stem = input_name.substr(0, input_name.rfind('.'));
inline constexpr std::string_view input_extension = input_name.substr(input_name.rfind('.'));

// The texts of parts one after another, as a constant.
template <const std::string_view &...parts>
inline constexpr auto joined_chars = [] {
    std::array<char, (parts.size() + ...)> chars{};
    auto at = chars.begin();
    ((at = std::copy(parts.begin(), parts.end(), at)), ...);
    return chars;
}();
template <const std::string_view &...parts>
inline constexpr std::string_view joined{joined_chars<parts...>.data(), joined_chars<parts...>.size()};

// The account folder that holds input_folder, and the OneDrive folders in
// it that may keep the Desktop: "OneDrive", and "OneDrive - <organisation>"
// of a work account, with its Desktop under either name that OneDrive gives it.
inline constexpr std::string_view account_folder = input_folder.substr(0, input_folder.rfind('\\'));
inline constexpr std::string_view onedrive_folder = "OneDrive";
inline constexpr std::string_view work_onedrive_prefix = "OneDrive - ";
// The Desktop's Chinese name, under which it may be made again beside it.
inline constexpr std::string_view chinese_desktop = "\xE6\xA1\x8C\xE9\x9D\xA2"; // 桌面
inline constexpr std::array<std::string_view, 2> onedrive_desktops = {input_folder_name, chinese_desktop};

// Names that an export meant as input_name gets in input_folder: with an
// extension that Explorer hid (".txt" of Notepad, or a second input_extension),
// or none; and as an Excel workbook.
inline constexpr std::string_view text_extension = ".txt";
inline constexpr std::string_view workbook_extension = ".xlsx";
inline constexpr std::string_view old_workbook_extension = ".xls";
inline constexpr std::array<std::string_view, 4> text_names = {joined<input_name, input_extension>,
                                                               joined<input_name, text_extension>,
                                                               joined<input_stem, text_extension>, input_stem};
inline constexpr std::array<std::string_view, 2> workbook_names = {joined<input_stem, workbook_extension>,
                                                                   joined<input_stem, old_workbook_extension>};

// What a second download of input_name puts between its stem and its
// extension, " (2)" or "(2)", and a copy that Explorer makes of it in a
// Simplified Chinese, a Traditional Chinese or an English Windows: one of
// these marks, a count after it or not.
inline constexpr std::array<std::string_view, 3> copy_marks = {" - \xE5\x89\xAF\xE6\x9C\xAC", // 副本
                                                               " - \xE8\xA4\x87\xE8\xA3\xBD", // 複製
                                                               " - Copy"};

// What Explorer adds to a name for a shortcut to that file.
inline constexpr std::string_view shortcut_extension = ".lnk";
inline constexpr std::string_view shortcut_name = joined<input_name, shortcut_extension>;

// The folder of the account, below account_folder, where a browser saves a
// download.
inline constexpr std::string_view downloads_folder = "Downloads";

// The first bytes of an Excel workbook: .xlsx (a ZIP) and .xls.
inline constexpr std::array<std::string_view, 2> workbook_signatures = {"PK\x03\x04", "\xD0\xCF\x11\xE0"};

// The byte order marks of UTF-16, little and big endian, and of UTF-8, that
// Excel puts before its "Unicode text" and its "CSV UTF-8".
inline constexpr std::array<std::string_view, 2> utf16_marks = {"\xFF\xFE", "\xFE\xFF"};
inline constexpr std::string_view utf8_mark = "\xEF\xBB\xBF";

// The first bytes in which UTF-16 without a byte order mark shows as a zero
// in every other byte: the first characters of a header, which are ASCII.
inline constexpr std::size_t utf16_probe = 8;

// The quote that some programs put around every item of their CSV.
inline constexpr char item_quote = '"';

// What other saves put between items in place of commas: Excel's "Text
// (Tab delimited)", and the CSV of an Excel whose list separator is a
// semicolon, as where a comma is the decimal mark.
inline constexpr char tab_separator = '\t';
inline constexpr char semicolon_separator = ';';

// The character that a code page without Chinese gives each Chinese one.
inline constexpr char lost_character = '?';

// "有功功率" (active power) in GBK.
inline constexpr char active_power_name[] = "\xD3\xD0\xB9\xA6\xB9\xA6\xC2\xCA";

// "有功功率" in UTF-8, as an export saved again as "CSV UTF-8" names it:
// counted only to say why a report is empty, never selected.
inline constexpr char utf8_active_power_name[] = "\xE6\x9C\x89\xE5\x8A\x9F\xE5\x8A\x9F\xE7\x8E\x87";

// "有功功率" in Big5, as an export saved again as CSV on a Traditional
// Chinese Windows names it: counted, as the UTF-8 name is, never selected.
inline constexpr char big5_active_power_name[] = "\xA6\xB3\xA5\x5C\xA5\x5C\xB2\x76";

// Readings strictly above this many kW are flagged.
inline constexpr double threshold = 190.0;

// The command that keeps a whole report, which a long one is told.
inline constexpr std::string_view report_command = "powerscreen > report.txt";

// The most bytes of each text that the summary shows of a row's time.
inline constexpr std::size_t time_bytes = 24;

// The most quantities that a note on an empty report names.
inline constexpr std::size_t names_shown = 3;
