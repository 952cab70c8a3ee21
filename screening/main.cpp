#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "config.hpp"
#include "measurement/samples.hpp"
#include "passes.hpp"
#include "platform/host_path.hpp"

namespace {

// Waits for Enter, as every run ends, so that a console window stays
// readable: a console hands on what is typed only at Enter.
int finish(int status)
{
    (void)std::getchar();
    return status;
}

int fail(std::string_view what, const char *reason)
{
    std::fprintf(stderr, "powerscreen: %.*s: %s\n", static_cast<int>(what.size()), what.data(), reason);
    return finish(EXIT_FAILURE);
}

} // namespace

// Prints the active-power readings of the export, then a flag per reading
// that tells whether it is above the threshold, with all the memory of the
// run taken before its first line.
int main()
try {
    const std::string filename = host_path(input_path);
    if (const int error = load_samples(filename.c_str()))
        return fail(filename, std::strerror(error));

    std::vector<double> P_list;
    std::vector<std::int32_t> WT;
    reserve_for_rows(P_list, WT);
    copy_readings();
    Report report(stdout);
    select_active_power(P_list, report);
    classify(P_list, WT);
    print_flags(WT, report);

    if (const int error = report.close())
        return fail("write error", std::strerror(error));
    note_utf8_export(P_list, stderr);
    return finish(EXIT_SUCCESS);
} catch (const std::bad_alloc &) {
    std::fputs("powerscreen: out of memory\n", stderr);
    return finish(EXIT_FAILURE);
}
