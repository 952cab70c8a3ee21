// Runs the reader and the run of main (the four passes, the report and
// the notes) on every file of a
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

#include "measurement/export_reader.hpp"
#include "screening/run.hpp"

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
        const Load load = load_samples(input.string().c_str());
        const std::string output = (fs::path(argv[2]) / input.filename()).string();
        std::FILE *out = std::fopen(output.c_str(), "wb");
        if (out == nullptr) {
            std::fprintf(stderr, "replay: %s: %s\n", output.c_str(), std::strerror(errno));
            return 1;
        }
        if (load.error) {
            std::fprintf(out, "read error\n");
        } else {
            const Run run = run_report(out, load, Language::english);
            readings += run.P_list.size();
            if (run.write_error) {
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
