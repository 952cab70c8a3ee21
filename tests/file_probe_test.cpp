#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_probe.hpp"

namespace {

namespace fs = std::filesystem;

// Windows matches a pattern whatever its case; the names must still start
// with the prefix byte for byte, as on Linux.
TEST(FileProbe, NamesStartWithThePrefixByteForByte)
{
    const fs::path folder = fs::temp_directory_path() / "powerscreen-file-probe";
    fs::remove_all(folder);
    fs::create_directory(folder);
    for (const char *name : {"s1 (2).csv", "S1 (3).csv", "xs1.csv", "s1.csv.txt"})
        std::ofstream(folder / name) << "x";
    EXPECT_EQ(names_starting_with(folder.string(), "s1"), (std::vector<std::string>{"s1 (2).csv", "s1.csv.txt"}));
    EXPECT_EQ(names_starting_with(folder.string(), "S1"), (std::vector<std::string>{"S1 (3).csv"}));
    fs::remove_all(folder);
}

} // namespace
