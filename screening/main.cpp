#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "arguments.hpp"
#include "config.hpp"
#include "console_lines.hpp"
#include "explain.hpp"
#include "measurement/export_reader.hpp"
#include "messages.hpp"
#include "passes.hpp"
#include "platform/command_line.hpp"
#include "platform/console.hpp"
#include "platform/host_path.hpp"
#include "platform/message_output.hpp"
#include "run.hpp"
#include "summary.hpp"

namespace {

// Writes a line to stderr, whose first lead bytes stay whole; at a console,
// as lines that fit its width.
void write_line(std::string_view line, std::size_t lead)
{
    if (!is_console(stderr)) {
        write_message(stderr, line);
        return;
    }
    for (const std::string &fitted : fit_line(line, lead, line_width(console_columns(stderr))))
        write_message(stderr, fitted);
}

void tell(std::string_view text) { write_line(program_line(text), program_prefix.size()); }

void tell_lines(std::span<const std::string> lines)
{
    for (const std::string &line : lines)
        write_message(stderr, line);
}

// The lines on the arguments, at a console fitted to its width.
std::vector<std::string> argument_notes(int argc, char **argv, Language language)
{
    std::vector<std::string> lines = argument_lines(program_arguments(argc, argv), language);
    if (!is_console(stderr))
        return lines;
    const std::string prefix = say(Message::hint, language);
    std::vector<std::string> fitted;
    for (const std::string &line : lines)
        for (std::string &part : fit_line(line, line.starts_with(prefix) ? prefix.size() : program_prefix.size(),
                                          line_width(console_columns(stderr))))
            fitted.push_back(std::move(part));
    return fitted;
}

// The prompt for Enter, for a person who reads stderr and types at stdin;
// empty when no one does.
std::string prompt(Language language)
{
    return is_console(stderr) && is_console(stdin) ? say(Message::press_enter, language) : std::string();
}

// Says the lines on the arguments once more, last, where a person reads
// them, and waits for Enter, as every run ends, so that a console window
// stays readable: a console hands on what is typed only at Enter.
int finish(int status, Language language, std::span<const std::string> argument_notes)
{
    tell_lines(argument_notes);
    if (const std::string text = prompt(language); !text.empty())
        write_line(text, 0);
    (void)std::getchar();
    return status;
}

// Tells a failure in its line, then its hints, and ends the run.
int fail(std::string_view failure, Language language, std::span<const std::string> argument_notes,
         const std::vector<std::string> &hints = {})
{
    tell(failure);
    const std::string prefix = say(Message::hint, language);
    for (const std::string &hint : hints)
        write_line(prefix + hint, prefix.size());
    return finish(EXIT_FAILURE, language, argument_notes);
}

// The window that stdout writes to, less the lines that last_lines take at
// its foot, below those that after_report counts. A line of it is always
// left: a window of 0 lines is none.
ScreenBuffer window_above(std::span<const std::string> last_lines)
{
    ScreenBuffer window = screen_buffer(stdout);
    for (const std::string &line : last_lines)
        window.lines -= std::min(window.lines > 0 ? window.lines - 1 : 0, lines_filled(line, window.columns));
    return window;
}

// Before a report longer than the window keeps, for the person at it, how
// to keep all of it.
void tell_before_report(Language language)
{
    const ScreenBuffer window = screen_buffer(stdout);
    if (window.lines == 0 || !is_console(stderr))
        return;
    for (const std::string &line : before_report(2 * active_power_rows(), window, language))
        write_message(stderr, line);
}

// After the report: the notes on the export and, for the person at a
// console, what the report found before them and where in the file; the
// lines on the arguments come last.
void tell_after_report(const Run &run, const Load &load, const std::string &filename, Language language,
                       std::span<const std::string> argument_notes)
{
    const bool console = is_console(stderr);
    const Findings findings = find_readings(run.P_list, run.WT, load, console);
    std::vector<std::string> notes;
    if (!console)
        notes.push_back(not_numbers_note(findings, language));
    for (const std::string &note : {run.empty_note, run.cut_note})
        if (!note.empty())
            notes.push_back(program_line(note));
    if (!console || run.P_list.empty()) {
        for (const std::string &note : notes)
            if (!note.empty())
                write_line(note, program_prefix.size());
        return;
    }
    const std::vector<RowPlace> places = checked_places(findings, filename.c_str());
    tell_lines(after_report(findings, places, notes, console_columns(stderr), window_above(argument_notes),
                            prompt(language), language));
}

} // namespace

// Prints the active-power readings of the export, then a flag per reading
// that tells whether it is above the threshold, with all the memory of the
// run taken before its first line; then says what may be wrong with the
// export, and tells the person at a console what the report found. It
// reads no argument, and says so before the report and again at its end.
int main(int argc, char **argv)
try {
    const Language language = user_language();
    const std::vector<std::string> notes = argument_notes(argc, argv, language);
    tell_lines(notes);
    const std::string filename = host_path(input_path);
    const Load load = load_samples(filename.c_str());
    if (load.error)
        return fail(filename + ": " + reason_text(load.error), language, notes, load_failure_hints(load, language));

    tell_before_report(language);
    const Run run = run_report(stdout, load, language);
    if (run.write_error)
        return fail(say(Message::write_error, language, {reason_text(run.write_error)}), language, notes);
    tell_after_report(run, load, filename, language, notes);
    return finish(EXIT_SUCCESS, language, notes);
} catch (const std::bad_alloc &) {
    // The rows are of no more use, and the message takes a little memory.
    sample_rows = SampleTable{};
    reading_column = {};
    const Language language = user_language();
    tell(say(Message::out_of_memory, language));
    return finish(EXIT_FAILURE, language, argument_notes(argc, argv, language));
}
