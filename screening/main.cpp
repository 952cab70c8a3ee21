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

// Waits for one key, as every run ends, so a console window stays readable.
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
// that tells whether it is above the threshold.
int main()
try {
    const std::string filename = host_path(input_path);
    if (const int error = load_samples(filename.c_str()))
        return fail(filename, std::strerror(error));

    Report report(stdout);
    copy_readings();
    const std::vector<double> P_list = select_active_power(report);
    const std::vector<std::int32_t> WT = classify(P_list);
    print_flags(WT, report);

    if (const int error = report.close())
        return fail("write error", std::strerror(error));
    return finish(EXIT_SUCCESS);
} catch (const std::bad_alloc &) {
    std::fputs("powerscreen: out of memory\n", stderr);
    return finish(EXIT_FAILURE);
}
