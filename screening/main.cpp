#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "config.hpp"
#include "explain.hpp"
#include "measurement/export_reader.hpp"
#include "messages.hpp"
#include "passes.hpp"
#include "platform/console.hpp"
#include "platform/host_path.hpp"
#include "platform/message_output.hpp"
#include "run.hpp"
#include "summary.hpp"

namespace {

void tell(std::string_view text) { write_message(stderr, program_line(text)); }

// The prompt for Enter, for a person who reads stderr and types at stdin;
// empty when no one does.
std::string prompt(Language language)
{
    return is_console(stderr) && is_console(stdin) ? say(Message::press_enter, language) : std::string();
}

// Waits for Enter, as every run ends, so that a console window stays
// readable: a console hands on what is typed only at Enter.
int finish(int status, Language language)
{
    if (const std::string text = prompt(language); !text.empty())
        write_message(stderr, text);
    (void)std::getchar();
    return status;
}

int fail(std::string_view what, SystemError error, Language language, const std::vector<std::string> &hints = {})
{
    tell(std::string(what) + ": " + reason_text(error));
    for (const std::string &hint : hints)
        write_message(stderr, say(Message::hint, language) + hint);
    return finish(EXIT_FAILURE, language);
}

// After the report: the notes on the export and, for the person at a
// console, what the report found before them.
void tell_after_report(const Run &run, Language language)
{
    std::vector<std::string> lines;
    for (const std::string &note : {run.empty_note, run.cut_note})
        if (!note.empty())
            lines.push_back(program_line(note));
    if (!run.P_list.empty() && is_console(stderr))
        lines = after_report(run.P_list, run.WT, lines, screen_buffer(stdout), prompt(language), language);
    for (const std::string &line : lines)
        write_message(stderr, line);
}

} // namespace

// Prints the active-power readings of the export, then a flag per reading
// that tells whether it is above the threshold, with all the memory of the
// run taken before its first line; then says what may be wrong with the
// export, and tells the person at a console what the report found.
int main()
try {
    const Language language = user_language();
    const std::string filename = host_path(input_path);
    const Load load = load_samples(filename.c_str());
    if (load.error)
        return fail(filename, load.error, language, load_failure_hints(load, language));

    const Run run = run_report(stdout, load, language);
    if (run.write_error)
        return fail(say(Message::write_error, language), run.write_error, language);
    tell_after_report(run, language);
    return finish(EXIT_SUCCESS, language);
} catch (const std::bad_alloc &) {
    // The rows are of no more use, and the message takes a little memory.
    sample_rows = SampleTable{};
    reading_column = {};
    const Language language = user_language();
    tell(say(Message::out_of_memory, language));
    return finish(EXIT_FAILURE, language);
}
