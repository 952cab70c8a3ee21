#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/user_language.hpp"

// The program's own words, each in every language of the table in
// messages.cpp, where a text stands at the place of its key.
enum class Message {
    write_error,
    out_of_memory,
    hint_no_folder,
    hint_other_name,
    hint_workbook_file,
    hint_onedrive,
    hint_own_desktop,
    hint_held_elsewhere,
    summary,
    summary_of_one,
    summary_separator,
    highest,
    highest_at,
    only_reading,
    only_reading_at,
    above_places,
    not_numbers,
    not_numbers_at,
    one_not_number,
    one_not_number_at,
    shown_as_threshold,
    one_shown_as_threshold,
    report_too_long,
    long_report,
    press_enter,
    no_rows,
    workbook,
    utf8_export,
    big5_export,
    no_active_power,
    name_count,
    name_separator,
    empty_name,
    empty_file,
    utf16_export,
    utf8_marked_export,
    lost_names,
    tabbed_export,
    semicolon_export,
    quoted_export,
    blank_in_items,
    last_row_cut,
    advice_save_csv,
    advice_utf8,
    advice_new_export,
    hint_make_desktop,
    hint_folder_is_file,
    hint_input_is_folder,
    hint_where_it_goes,
    hint_copy_name,
    hint_move,
    hint_shortcut,
    hint_utf16_file,
    argument_not_read,
    hint_screen_argument,
    hint, // what every hint starts with
    count, // not a message: how many there are, for the table's check
};

// The message's text in language, each {N} in it replaced by the Nth of
// args, counting from 0.
std::string say(Message message, Language language, std::initializer_list<std::string_view> args = {});

// A line of the program's own on stderr: its name, then text.
// What every line of the program's own starts with.
inline constexpr std::string_view program_prefix = "powerscreen: ";

std::string program_line(std::string_view text);
