// Runs the reader, the four passes and the report on every file of a
// directory, in one process, and writes each report to a file of the same
// name in another directory. Built for both targets, so that their reports
// can be compared byte for byte.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "measurement/samples.hpp"
#include "screening/passes.hpp"

namespace fs = std::filesystem;

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: replay INPUT_DIR OUTPUT_DIR\n");
        return 2;
    }
    std::vector<fs::path> inputs;
    for (const fs::directory_entry &entry : fs::directory_iterator(argv[1]))
        if (entry.is_regular_file())
            inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());

    std::size_t readings = 0;
    for (const fs::path &input : inputs) {
        sample_count = 0;
        const SystemError error = load_samples(input.string().c_str()).error;
        const std::string output = (fs::path(argv[2]) / input.filename()).string();
        std::FILE *out = std::fopen(output.c_str(), "wb");
        if (out == nullptr) {
            std::fprintf(stderr, "replay: %s: %s\n", output.c_str(), std::strerror(errno));
            return 1;
        }
        if (error) {
            std::fprintf(out, "read error\n");
        } else {
            Readings P_list;
            Flags WT;
            reserve_for_rows(P_list, WT);
            copy_readings();
            Report report(out);
            select_active_power(P_list, report);
            classify(P_list, WT);
            print_flags(WT, report);
            readings += P_list.size();
            if (report.close()) {
                std::fprintf(stderr, "replay: %s: write error\n", output.c_str());
                return 1;
            }
        }
        if (std::fclose(out) != 0) {
            std::fprintf(stderr, "replay: %s: write error\n", output.c_str());
            return 1;
        }
    }
    std::printf("%s files, %s readings\n", std::to_string(inputs.size()).c_str(), std::to_string(readings).c_str());
    return 0;
}
