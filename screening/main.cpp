#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "config.hpp"
#include "explain.hpp"
#include "measurement/samples.hpp"
#include "messages.hpp"
#include "passes.hpp"
#include "platform/host_path.hpp"
#include "platform/message_output.hpp"

namespace {

// Waits for Enter, as every run ends, so that a console window stays
// readable: a console hands on what is typed only at Enter.
int finish(int status)
{
    (void)std::getchar();
    return status;
}

void tell(std::string_view text) { write_message(stderr, "powerscreen: " + std::string(text)); }

int fail(std::string_view what, SystemError error, const std::vector<std::string> &hints = {})
{
    tell(std::string(what) + ": " + reason_text(error));
    for (const std::string &hint : hints)
        write_message(stderr, hint);
    return finish(EXIT_FAILURE);
}

} // namespace

// Prints the active-power readings of the export, then a flag per reading
// that tells whether it is above the threshold, with all the memory of the
// run taken before its first line; after an empty report, says why.
int main()
try {
    const Language language = user_language();
    const std::string filename = host_path(input_path);
    const Load load = load_samples(filename.c_str());
    if (load.error)
        return fail(filename, load.error,
                    load.opened ? std::vector<std::string>{} : open_failure_hints(load.error, language));

    // The selected readings in row order, and a 0/1 flag for each of them.
    Readings P_list;
    Flags WT;
    reserve_for_rows(P_list, WT);
    copy_readings();
    Report report(stdout);
    select_active_power(P_list, report);
    classify(P_list, WT);
    print_flags(WT, report);

    if (const SystemError error = report.close())
        return fail(say(Message::write_error, language), error);
    if (const std::string note = empty_report_note(P_list, load.start, language); !note.empty())
        tell(note);
    return finish(EXIT_SUCCESS);
} catch (const std::bad_alloc &) {
    // The rows are of no more use, and the message takes a little memory.
    sample_rows = SampleTable{};
    reading_column = {};
    tell(say(Message::out_of_memory, user_language()));
    return finish(EXIT_FAILURE);
}
