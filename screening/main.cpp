#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "arguments.hpp"
#include "config.hpp"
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

void tell(std::string_view text) { write_message(stderr, program_line(text)); }

void tell_lines(std::span<const std::string> lines)
{
    for (const std::string &line : lines)
        write_message(stderr, line);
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
        write_message(stderr, text);
    (void)std::getchar();
    return status;
}

int fail(std::string_view what, SystemError error, Language language, std::span<const std::string> argument_notes,
         const std::vector<std::string> &hints = {})
{
    tell(std::string(what) + ": " + reason_text(error));
    for (const std::string &hint : hints)
        write_message(stderr, say(Message::hint, language) + hint);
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

// After the report: the notes on the export and, for the person at a
// console, what the report found before them; the lines on the arguments
// come last.
void tell_after_report(const Run &run, Language language, std::span<const std::string> argument_notes)
{
    std::vector<std::string> lines;
    for (const std::string &note : {run.empty_note, run.cut_note})
        if (!note.empty())
            lines.push_back(program_line(note));
    if (!run.P_list.empty() && is_console(stderr))
        lines = after_report(run.P_list, run.WT, lines, window_above(argument_notes), prompt(language), language);
    tell_lines(lines);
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
    const std::vector<std::string> argument_notes = argument_lines(program_arguments(argc, argv), language);
    tell_lines(argument_notes);
    const std::string filename = host_path(input_path);
    const Load load = load_samples(filename.c_str());
    if (load.error)
        return fail(filename, load.error, language, argument_notes, load_failure_hints(load, language));

    const Run run = run_report(stdout, load, language);
    if (run.write_error)
        return fail(say(Message::write_error, language), run.write_error, language, argument_notes);
    tell_after_report(run, language, argument_notes);
    return finish(EXIT_SUCCESS, language, argument_notes);
} catch (const std::bad_alloc &) {
    // The rows are of no more use, and the message takes a little memory.
    sample_rows = SampleTable{};
    reading_column = {};
    const Language language = user_language();
    tell(say(Message::out_of_memory, language));
    return finish(EXIT_FAILURE, language, argument_lines(program_arguments(argc, argv), language));
}
