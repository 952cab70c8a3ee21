// The end-to-end cases of a run at a console window: what the person there
// reads on it, besides the report; end_to_end.hpp says how they run.
#include "e2e_notes.hpp"
#include "end_to_end.hpp"
#include "terminal.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace end_to_end;

// Lines as a terminal shows them, one after the other: UTF-8, as Wine
// writes a console's text to its terminal.
std::string shown_lines(const std::vector<Said> &lines)
{
    std::string shown;
    for (const Said &line : lines)
        shown += line.shown();
    return shown;
}

// What a file that the program wrote holds, with LF line ends.
std::string written(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    return under_wine() ? from_crlf(bytes) : bytes;
}

TEST_F(EndToEnd, SaysAtAConsoleWhatItFoundAndThatItWaits)
{
    const std::string out = (work_ / "out").string(), err = (work_ / "err").string();
    const std::string to_file = " >'" + out + "'", key = " " + one_key();
    const Said not_found = alike(shown_prefix() + reason(Reason::file_not_found));
    const Said none = no_active_power("1", {"电压 (1)", "电压（1 行）", "电压（1 列）"});
    const Said where = where_it_goes(shown_in_account("Desktop"));
    const std::string other_rows = "h\r\nd t,230,V,A," + gbk_voltage + "\r\n";
    const struct {
        const char *what;
        std::optional<std::string> bytes;
        std::string redirections; // of the run on the terminal
        std::vector<Said> shown; // all that the terminal shows
        std::string out, err; // in the files, when redirected
        int status;
    } cases[] = {
        {"a report to a file", sample_export, to_file, {sample_summary, press_enter}, sample_report, "", 0},
        {"an empty report", other_rows, to_file, {none, press_enter}, "", "", 0},
        {"a failed open", std::nullopt, to_file, {not_found, where, press_enter}, "", "", 1},
        {"stdin from a file", sample_export, to_file + key, {sample_summary}, sample_report, "", 0},
        {"stdin from a pipe", sample_export, to_file + " </dev/null", {sample_summary}, sample_report, "", 0},
        {"stderr to a file", sample_export, to_file + " 2>'" + err + "'", {}, sample_report, "", 0},
        {"stderr to a file, a failed open",
         std::nullopt,
         to_file + " 2>'" + err + "'",
         {},
         "",
         said({not_found, where}),
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        place(c.bytes);
        std::ofstream(err, std::ios::trunc).close();
        const std::string shown = shown_lines(c.shown);
        // Enter is typed once all is said: as the prompt shows, or, where it
        // does not, once the files hold what they should.
        const OnTerminal got = on_terminal("exec " + env("POWERSCREEN_CMD") + c.redirections, 25, [&](const auto &now) {
            return now == shown &&
                   (c.shown.empty() || c.shown.back().in(Language::english) != press_enter.in(Language::english) ||
                    written(out) == c.out);
        });
        EXPECT_EQ(got.shown, shown);
        // Nor does a prompt come late, after what was awaited.
        EXPECT_EQ(shown_text(got.bytes), shown);
        EXPECT_TRUE(same_text(written(out), c.out));
        EXPECT_EQ(written(err), c.err) << hexdump(written(err));
        EXPECT_EQ(got.status, c.status);
    }
}

TEST_F(EndToEnd, SaysAtAConsoleHowMuchOfALongReportTheWindowKept)
{
    // 20 readings above 190: 40 lines of report.
    std::string rows = "h\r\n";
    for (int i = 0; i < 20; ++i)
        rows += "d t,200,u,v," + P + "\r\n";
    place(rows);
    // At 80 columns the summary takes three lines, and so does each line of
    // what a window keeps.
    const std::vector<Said> summary = {{"powerscreen: 20 active-power readings, 20 above 190 (flag 1)",
                                        "powerscreen: 20 条有功功率读数，其中 20 条大于 190（标记为 1）",
                                        "powerscreen: 20 筆有功功率讀數，其中 20 筆大於 190（標記為 1）"},
                                       {"  the highest is 200.000000, on line 2 (d t)",
                                        "  最大值 200.000000，在第 2 行（d t）",
                                        "  最大值 200.000000，在第 2 行（d t）"},
                                       {"  the first above 190 is on line 2 (d t), the last on line 21 (d t)",
                                        "  第一条大于 190 的读数在第 2 行（d t），最后一条在第 21 行（d t）",
                                        "  第一筆大於 190 的讀數在第 2 行（d t），最後一筆在第 21 行（d t）"}};
    const std::vector<Said> before = {
        {"powerscreen: the report has 40 lines, and the window keeps only 30:",
         "powerscreen: 报告有 40 行，而窗口只能保留 30 行：", "powerscreen: 報告有 40 行，而視窗只能保留 30 行："},
        {"  powerscreen > report.txt keeps all of it", "  powerscreen > report.txt 可以保存完整的报告",
         "  powerscreen > report.txt 可以儲存完整的報告"}};
    // Below the report: these, the prompt and the line that the cursor
    // waits on.
    const std::vector<Said> kept = {
        {"powerscreen: the window kept only the last 23 of the report's 40 lines:",
         "powerscreen: 窗口只保留了报告 40 行中的最后 23 行：", "powerscreen: 視窗只保留了報告 40 行中的最後 23 行："},
        {"  powerscreen > report.txt keeps all of it", "  powerscreen > report.txt 可以保存完整的报告",
         "  powerscreen > report.txt 可以儲存完整的報告"}};
    const auto plus = [](std::vector<Said> a, const std::vector<Said> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct {
        const char *what;
        unsigned short rows;
        std::vector<Said> first, last;
    } cases[] = {
        // The Linux build cannot know what a terminal keeps, and leaves these out.
        {"a window of 30 lines", 30, under_wine() ? before : std::vector<Said>{},
         plus(under_wine() ? plus(summary, kept) : summary, {press_enter})},
        {"a window that keeps it all", 60, {}, plus(summary, {press_enter})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string first = shown_lines(c.first), last = shown_lines(c.last);
        const OnTerminal got = on_terminal(
            "exec " + env("POWERSCREEN_CMD"), c.rows, [&](const std::string &now) { return now.ends_with(last); }, 80);
        // The report's last line, its flag, comes right before; Wine draws it
        // without its trailing blank.
        ASSERT_TRUE(got.shown.ends_with(last)) << got.shown;
        const std::string below = got.shown.substr(0, got.shown.size() - last.size());
        EXPECT_TRUE(below.ends_with("1 ") || (under_wine() && below.ends_with("1"))) << got.shown;
        // And what comes before the report, before its first line.
        EXPECT_TRUE(got.shown.starts_with(first + "200.000000")) << got.shown;
        EXPECT_EQ(got.status, 0);
    }
}

TEST_F(EndToEnd, SaysWhichReadingsAreNotNumbers)
{
    // A list of one item and an empty item 2 hold no active-power reading:
    // the first has no fifth item, and empty items are not counted.
    place("h\r\nd t,--,kW,A," + P + "\r\nd t,200,kW,A," + P + "\r\nd t,N/A,kW,A," + P + "\r\nd t,nan,kW,A," + P +
          "\r\nd t\r\nd t,,kW,A," + P + "\r\n");
    const std::string report = "0.000000\n200.000000\n0.000000\nnan\n0 \n1 \n0 \n0 \n";
    const Said counted = {"powerscreen: 3 readings are not numbers and count as 0",
                          "powerscreen: 3 条读数不是数字，按 0 处理", "powerscreen: 3 筆讀數不是數字，視為 0"};
    expect_report(run(), report, said({counted}));
    const std::vector<Said> shown = {
        {"powerscreen: 4 active-power readings, 1 above 190 (flag 1); the highest is 200.000000, on line 3 (d t)",
         "powerscreen: 4 条有功功率读数，其中 1 条大于 190（标记为 1），最大值 200.000000，在第 3 行（d t）",
         "powerscreen: 4 筆有功功率讀數，其中 1 筆大於 190（標記為 1），最大值 200.000000，在第 3 行（d t）"},
        {"powerscreen: 3 readings are not numbers and count as 0 (the first is on line 2: \"--\")",
         "powerscreen: 3 条读数不是数字，按 0 处理（第一条在第 2 行：“--”）",
         "powerscreen: 3 筆讀數不是數字，視為 0（第一筆在第 2 行：「--」）"},
        press_enter};
    const std::string out = (work_ / "out").string(), last = shown_lines(shown);
    const OnTerminal got = on_terminal("exec " + env("POWERSCREEN_CMD") + " >'" + out + "'", 25,
                                       [&](const std::string &now) { return now == last; });
    EXPECT_EQ(got.shown, last);
    EXPECT_TRUE(same_text(written(out), report));
    EXPECT_EQ(got.status, 0);
}

// The columns that a line takes on a Chinese console: two for each
// character from U+1100 on, one for any other.
std::size_t columns(const std::string &utf8)
{
    std::size_t width = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const bool wide =
            byte >= 0xE2 || (byte == 0xE1 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x84);
        width += wide ? 2 : 1;
    }
    return width;
}

// Whether a line shows wide, a reading or a path alone, or a part of it:
// nothing breaks it, and Wine draws it as lines of the window's width.
bool is_part_of(const std::string &wide, const std::string &line)
{
    std::string part = line.substr(line.find_first_not_of(' '));
    part.erase(part.find_last_not_of(' ') + 1);
    for (const std::string_view end : {",", ":", "\xEF\xBC\x8C", "\xEF\xBC\x9A"}) // ，：
        if (part.ends_with(end))
            part.resize(part.size() - end.size());
    return !wide.empty() && wide.find(part) != std::string::npos;
}

// The lines of said, in the language that the program under test speaks.
std::vector<std::string> in_language(const std::vector<Said> &said)
{
    std::vector<std::string> lines(said.size());
    std::transform(said.begin(), said.end(), lines.begin(), [](const Said &line) { return line.shown(); });
    return lines;
}

TEST_F(EndToEnd, SaysEveryLineWithinTheWindowsWidth)
{
    std::string many = "h\r\n";
    for (int i = 0; i < 250000; ++i)
        many += "2021-06-01 00:00:00," + std::to_string(150 + i % 100) + ".5,kW,A," + P + "\r\n";
    const std::string digits_20 = "h\r\nd t," + std::string(20, '9') + ",u,v," + P + "\r\nd t,1,u,v," + P + "\r\n";
    const std::string digits_309 = "h\r\nd t,1" + std::string(308, '7') + ",u,v," + P + "\r\nd t,1,u,v," + P + "\r\n";
    // A copy of the export whose name alone is wider than the window.
    const std::string long_copy = "Desktop/s1 (" + std::string(100, '2') + ").csv";
    // The summary of sample_export in 80 columns, and the prompt.
    const std::vector<Said> sample_in_80 = {{"powerscreen: 3 active-power readings, 1 above 190 (flag 1)",
                                             "powerscreen: 3 条有功功率读数，其中 1 条大于 190（标记为 1）",
                                             "powerscreen: 3 筆有功功率讀數，其中 1 筆大於 190（標記為 1）"},
                                            {"  the highest is 200.000000, on line 4 (2021-06-01 00:00:15)",
                                             "  最大值 200.000000，在第 4 行（2021-06-01 00:00:15）",
                                             "  最大值 200.000000，在第 4 行（2021-06-01 00:00:15）"},
                                            press_enter};
    const struct {
        const char *what;
        std::optional<std::string> bytes;
        std::string copy; // put beside the export, when not empty
        std::vector<Said> in_80; // the lines in 80 columns, where the case gives them
        std::string wide; // the reading or path that is wider than the window
    } cases[] = {
        {"the sample", sample_export, "", sample_in_80, ""},
        {"250,000 readings", many, "", {}, ""},
        {"a reading of 20 digits", digits_20, "", {}, ""},
        {"a reading of 309 digits",
         digits_309,
         "",
         {},
         lf(std::strtod(("1" + std::string(308, '7')).c_str(), nullptr))},
        {"a path wider than the window", std::nullopt, long_copy, {}, shown_in_account(long_copy)},
    };
    const std::string out = " >'" + (work_ / "out").string() + "'";
    for (const auto &c : cases)
        for (const unsigned short width : std::initializer_list<unsigned short>{80, 120}) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(width) + " columns");
            place(c.bytes);
            if (!c.copy.empty())
                place_in_account(c.copy);
            const std::string &prompt = press_enter.shown();
            const OnTerminal got = on_terminal(
                "exec " + env("POWERSCREEN_CMD") + out, 50,
                [&](const std::string &now) { return now.ends_with(prompt); }, width);
            const std::vector<std::string> lines = shown_lines_of(got.bytes);
            ASSERT_FALSE(lines.empty());
            if (width == 80 && !c.in_80.empty()) {
                EXPECT_EQ(lines, in_language(c.in_80));
            }
            EXPECT_EQ(lines.back(), prompt);
            for (const std::string &line : lines)
                EXPECT_TRUE(columns(line) < width || is_part_of(c.wide, line)) << columns(line) << " columns: " << line;
        }
}

} // namespace
