// The lines on the arguments, which the program never reads: none for the
// export however its path is written, one for every other path, and a hint
// on how to screen a file.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screening/arguments.hpp"

namespace {

namespace fs = std::filesystem;

// A path on drive C: as this build names it: on Windows as it is, elsewhere
// below the directory that stands for the drive, with slashes.
std::string on_drive_c(std::string path)
{
#ifdef _WIN32
    return path;
#else
    path.replace(0, 2, POWERSCREEN_DRIVE_C);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
#endif
}

std::string utf8(const fs::path &path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

struct Lines {
    std::vector<std::string> english, chinese;
};

// The lines on one argument that is not the export, and the hint after
// them when it names a file.
void add_not_read(Lines &lines, const std::string &argument, bool hint)
{
    const std::string input = on_drive_c("C:\\Users\\Zemlor\\Desktop\\s1.csv");
    const std::string folder = on_drive_c("C:\\Users\\Zemlor\\Desktop");
    lines.english.push_back("powerscreen: " + argument + " was not read: powerscreen reads only " + input);
    lines.chinese.push_back("powerscreen: 未读取 " + argument + "：powerscreen 只读取 " + input);
    if (hint) {
        lines.english.push_back("hint: to screen it, copy it to " + folder + " under the name s1.csv");
        lines.chinese.push_back("提示：要筛查该文件，请把它复制到 " + folder + " 中，文件名为 s1.csv");
    }
}

TEST(Arguments, TellsEachArgumentThatIsNotTheExport)
{
    const fs::path folder = fs::temp_directory_path() / "powerscreen-arguments";
    fs::remove_all(folder);
    fs::create_directory(folder);
    const std::string other = utf8(folder / "other.csv"), chinese = utf8(folder / fs::path(u8"数据 1.csv"));
    std::ofstream(folder / "other.csv") << "x";
    std::ofstream(folder / fs::path(u8"数据 1.csv")) << "x";
    const std::string missing = on_drive_c("C:\\ps\\missing.csv"),
                      input_txt = on_drive_c("C:\\Users\\Zemlor\\Desktop\\s1.csv.txt");
    const struct {
        const char *what;
        std::vector<std::string> arguments;
        std::vector<std::pair<std::string, bool>> not_read; // and whether a hint follows
    } cases[] = {
        {"no argument", {}, {}},
        {"the export", {on_drive_c("C:\\Users\\Zemlor\\Desktop\\s1.csv")}, {}},
        {"the export in other case", {on_drive_c("c:\\users\\zemlor\\desktop\\S1.CSV")}, {}},
        {"the export by way of . and ..", {on_drive_c("C:\\Users\\Zemlor\\.\\Downloads\\..\\Desktop\\s1.csv")}, {}},
        {"a missing file", {missing}, {{missing, false}}},
        {"a name next to the export's", {input_txt}, {{input_txt, false}}},
        {"a folder", {utf8(folder)}, {{utf8(folder), false}}},
        {"another file", {other}, {{other, true}}},
        {"a Chinese path", {chinese}, {{chinese, true}}},
        {"two arguments", {missing, other}, {{missing, false}, {other, true}}},
        {"the export and another file", {on_drive_c("C:\\USERS\\Zemlor\\Desktop\\s1.csv"), other}, {{other, true}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Lines lines;
        for (const auto &[argument, hint] : c.not_read)
            add_not_read(lines, argument, hint);
        EXPECT_EQ(argument_lines(c.arguments, Language::english), lines.english);
        EXPECT_EQ(argument_lines(c.arguments, Language::simplified_chinese), lines.chinese);
    }
    fs::remove_all(folder);
}

} // namespace
