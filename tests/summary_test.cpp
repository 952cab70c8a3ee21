// What the person at a console reads after the report: the summary, where
// its readings are in the file, and every line fitted to the window.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bytes.hpp"
#include "measurement/export_reader.hpp"
#include "platform/console.hpp"
#include "screening/console_lines.hpp"
#include "screening/run.hpp"
#include "screening/summary.hpp"

namespace {

const std::string P = gbk_active_power;

// An export in a file of its own, which the summary looks at again.
class ExportFile {
public:
    // The process id keeps test processes that run side by side apart, and the counter keeps the
    // files of one process apart.
    explicit ExportFile(const std::string &bytes)
        : path_(std::filesystem::temp_directory_path() /
                ("powerscreen-summary-" + std::to_string(getpid()) + "-" + std::to_string(made_++)))
    {
        write(bytes);
    }
    // A copy would hold the same path, and whichever object went first would remove the file under
    // the other.
    ExportFile(const ExportFile &) = delete;
    ExportFile &operator=(const ExportFile &) = delete;
    ~ExportFile()
    {
        // With an error code, remove reports a failure there and does not throw, which in a
        // destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    // Replaces the whole content. Binary mode keeps CR, LF and CR LF as the test wrote them on
    // Windows too, and the temporary stream is closed at the end of the statement, so a reader
    // that opens the file next sees all the bytes.
    void write(const std::string &bytes) const { std::ofstream(path_, std::ios::binary) << bytes; }
    std::string path() const { return path_.string(); }

private:
    // Counts up over the life of the process and is not reset, so a name is not used twice.
    static inline int made_ = 0;
    std::filesystem::path path_;
};

// The rows of an export, loaded as main loads them.
struct Loaded {
    Load load;
    Run run;
    Findings findings;
};

// Goes through the steps in the order they depend on: the load fills the table, the run takes its
// readings and flags from it, and the findings are drawn from both. With at_console false it
// stands for a run whose output no one watches.
Loaded load_and_run(const ExportFile &file, bool at_console = true)
{
    // The table and its count are global; they start over so that no row of an earlier export is
    // left.
    sample_rows = SampleTable{};
    sample_count = 0;
    Loaded got{load_samples(file.path().c_str()), {}, {}};
    std::FILE *out = scratch_file();
    // The report itself is thrown away. The language given here does not decide the lines under
    // test, since after_report and not_numbers_note are each told their own.
    got.run = run_report(out, got.load, Language::english, false);
    std::fclose(out);
    got.findings = find_readings(got.run.P_list, got.run.WT, got.load, at_console);
    return got;
}

// The lines at a console of columns whose window keeps what it likes.
std::vector<std::string> summed_up(const std::string &bytes, Language language, std::size_t columns = 200)
{
    // The file has to outlive both steps: the load reads it once, and checked_places reads it
    // again to find the lines. An empty window and prompt leave only the summary, and 200 columns
    // are wider than the lines wanted from it, so none is broken.
    const ExportFile file(bytes);
    const Loaded got = load_and_run(file);
    return after_report(got.findings, checked_places(got.findings, file.path().c_str()), {}, columns, {}, "", language);
}

// The only blank stands between date and time, so the row falls into two tokens: the date, and the
// time with the other four items. A line that holds more blanks or none would shift the tokens of
// the rows after it.
std::string row(const std::string &time, const std::string &reading, const std::string &quantity = P)
{
    return "2021-06-01 " + time + "," + reading + ",kW,A," + quantity + "\r\n";
}

const std::string header = "\xCA\xB1\xBC\xE4,\xCA\xFD\xD6\xB5\r\n"; // 时间,数值

// Fixes the wording together with the choice of lines. Where one reading is above 190 it is also
// the highest, and only that is named; with two above, a second line names the first and the last.
// Readings that are no numbers count as 0 but are not offered as the highest, and when there is
// nothing else no highest is named.
TEST(Summary, SumsUpAReportForThePersonAtTheConsole)
{
    // The third case holds 190, 190.0000001 and 190.4. Two of them are above, but 190.0000001
    // prints as 190.000000, so a line of its own explains why a reading that looks like 190 has
    // flag 1. Infinity is taken as a number and can be the highest, while "nan" is listed with
    // "--" and "N/A".
    const struct {
        const char *what;
        std::string rows;
        std::vector<std::string> english, chinese;
    } cases[] = {
        {"none above",
         row("00:00:00", "185.5") + row("00:00:15", "100"),
         {"powerscreen: 2 active-power readings, 0 above 190 (flag 1); the highest is 185.500000, on line 2 "
          "(2021-06-01 00:00:00)"},
         {"powerscreen: 2 条有功功率读数，其中 0 条大于 190（标记为 1），最大值 185.500000，在第 2 行（2021-06-01 "
          "00:00:00）"}},
        {"one above, among other rows",
         row("00:00:00", "300", gbk_voltage) + row("00:00:15", "200.25") + row("00:00:30", "12"),
         {"powerscreen: 2 active-power readings, 1 above 190 (flag 1); the highest is 200.250000, on line 3 "
          "(2021-06-01 00:00:15)"},
         {"powerscreen: 2 条有功功率读数，其中 1 条大于 190（标记为 1），最大值 200.250000，在第 3 行（2021-06-01 "
          "00:00:15）"}},
        {"190 is not above, and one shown as 190 is",
         row("00:00:00", "190") + row("00:00:15", "190.0000001") + row("00:00:30", "190.4"),
         {"powerscreen: 3 active-power readings, 2 above 190 (flag 1); the highest is 190.400000, on line 4 "
          "(2021-06-01 00:00:30)",
          "  the first above 190 is on line 3 (2021-06-01 00:00:15), the last on line 4 (2021-06-01 00:00:30)",
          "powerscreen: 1 reading shown as 190.000000 is above 190 and flagged 1: a flag compares the whole "
          "reading, not the 6 decimals printed"},
         {"powerscreen: 3 条有功功率读数，其中 2 条大于 190（标记为 1），最大值 190.400000，在第 4 行（2021-06-01 "
          "00:00:30）",
          "  第一条大于 190 的读数在第 3 行（2021-06-01 00:00:15），最后一条在第 4 行（2021-06-01 00:00:30）",
          "powerscreen: 1 条显示为 190.000000 的读数大于 190，标记为 1：标记比较的是完整的读数，而不是显示出来的 "
          "6 位小数"}},
        {"one reading",
         row("00:00:00", "195.2"),
         {"powerscreen: 1 active-power reading, 1 above 190 (flag 1); it is 195.200000, on line 2 (2021-06-01 "
          "00:00:00)"},
         {"powerscreen: 1 条有功功率读数，其中 1 条大于 190（标记为 1），读数为 195.200000，在第 2 行（2021-06-01 "
          "00:00:00）"}},
        {"readings that are no numbers, inf among numbers",
         row("00:00:00", "--") + row("00:00:15", "inf") + row("00:00:30", "nan") + row("00:00:45", "0"),
         {"powerscreen: 4 active-power readings, 1 above 190 (flag 1); the highest is inf, on line 3 (2021-06-01 "
          "00:00:15)",
          "powerscreen: 2 readings are not numbers and count as 0 (the first is on line 2: \"--\")"},
         {"powerscreen: 4 条有功功率读数，其中 1 条大于 190（标记为 1），最大值 inf，在第 3 行（2021-06-01 00:00:15）",
          "powerscreen: 2 条读数不是数字，按 0 处理（第一条在第 2 行：“--”）"}},
        {"negative readings",
         row("00:00:00", "-5") + row("00:00:15", "-250.25"),
         {"powerscreen: 2 active-power readings, 0 above 190 (flag 1); the highest is -5.000000, on line 2 "
          "(2021-06-01 00:00:00)"},
         {"powerscreen: 2 条有功功率读数，其中 0 条大于 190（标记为 1），最大值 -5.000000，在第 2 行（2021-06-01 "
          "00:00:00）"}},
        {"only readings that are no numbers",
         row("00:00:00", "N/A") + row("00:00:15", "-nan"),
         {"powerscreen: 2 active-power readings, 0 above 190 (flag 1)",
          "powerscreen: 2 readings are not numbers and count as 0 (the first is on line 2: \"N/A\")"},
         {"powerscreen: 2 条有功功率读数，其中 0 条大于 190（标记为 1）",
          "powerscreen: 2 条读数不是数字，按 0 处理（第一条在第 2 行：“N/A”）"}},
        {"one that is no number, as quotes",
         row("00:00:00", "\"\"") + row("00:00:15", "5"),
         {"powerscreen: 2 active-power readings, 0 above 190 (flag 1); the highest is 5.000000, on line 3 "
          "(2021-06-01 00:00:15)",
          "powerscreen: 1 reading is not a number and counts as 0 (on line 2: \"\"\"\")"},
         {"powerscreen: 2 条有功功率读数，其中 0 条大于 190（标记为 1），最大值 5.000000，在第 3 行（2021-06-01 "
          "00:00:15）",
          "powerscreen: 1 条读数不是数字，按 0 处理（在第 2 行：“\"\"”）"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each language loads the export afresh from a new file, so nothing carries over from one
        // to the other.
        EXPECT_EQ(summed_up(header + c.rows, Language::english), c.english);
        EXPECT_EQ(summed_up(header + c.rows, Language::simplified_chinese), c.chinese);
    }
}

// The line of the file that holds text, as the test counts lines: each LF,
// CR LF or CR alone ends one.
std::size_t line_of(const std::string &bytes, const std::string &text)
{
    // The first place where the text stands; a text that occurs twice gives the line of the first.
    const std::size_t at = bytes.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    std::size_t line = 1;
    for (std::size_t i = 0; i < at; ++i)
        line += bytes[i] == '\n' ? (i > 0 && bytes[i - 1] == '\r' ? 0U : 1U) : bytes[i] == '\r' ? 1U : 0U;
    return line;
}

// The line numbers come from line_of, which counts by itself in the bytes of the case, so an error
// in the counting of the summary cannot hide in the wanted values.
TEST(Summary, NamesTheLinesAndTimesOfTheHighestAndOfTheFirstAndLastAbove)
{
    // A header of two tokens shifts the pairs, and a line of one token
    // shifts them back.
    const std::string lf = "t h\nx\nd1 00:01,150.5,kW,A," + P + "\nd2 00:02,201.5,kW,A," + P +
                           "\nd3 00:03,230.5,kW,A," + P + "\nd4 00:04,199.5,kW,A," + P + "\n";
    // The three texts differ only in their line ends, so the same readings, times and line numbers
    // are wanted of each.
    std::string cr = lf, crlf;
    std::replace(cr.begin(), cr.end(), '\n', '\r');
    for (const char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const struct {
        const char *what;
        std::string bytes;
        // The readings named, highest, first and last above, as they stand in
        // the file, and the times shown.
        std::vector<std::string> readings, times;
    } cases[] = {
        {"LF, a header of two tokens", lf, {"230.5", "201.5", "199.5"}, {"d3 00:03", "d2 00:02", "d4 00:04"}},
        {"CR alone", cr, {"230.5", "201.5", "199.5"}, {"d3 00:03", "d2 00:02", "d4 00:04"}},
        {"CR LF", crlf, {"230.5", "201.5", "199.5"}, {"d3 00:03", "d2 00:02", "d4 00:04"}},
        {"the highest first, a row over two lines, two equal highest",
         header + row("00:00", "250") + "2021-06-01\r\n00:01,191," + P + ",u,v," + P + "\r\n" + row("00:02", "250") +
             row("00:03", "192"),
         {"250", "250", "192"},
         {"2021-06-01 00:00", "2021-06-01 00:00", "2021-06-01 00:03"}},
        {"all above, the highest last",
         header + row("00:00", "191") + row("00:01", "192") + row("00:02", "193"),
         {"193", "191", "193"},
         {"2021-06-01 00:02", "2021-06-01 00:00", "2021-06-01 00:02"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ExportFile file(c.bytes);
        const Loaded got = load_and_run(file);
        const std::vector<RowPlace> places = checked_places(got.findings, file.path().c_str());
        // The same row may stand here more than once: when all are above and the last is the
        // highest, highest and last above are one row.
        const std::optional<Found> named[] = {got.findings.highest, got.findings.first_above, got.findings.last_above};
        for (std::size_t i = 0; i < c.readings.size(); ++i) {
            SCOPED_TRACE(c.readings[i]);
            // Must come before the search, which reads the row out of the optional.
            ASSERT_TRUE(named[i]);
            // Looked up by row and not by position, since rows named twice share one place and the
            // list can be shorter than the three findings.
            const auto place =
                std::find_if(places.begin(), places.end(), [&](const RowPlace &p) { return p.row == named[i]->row; });
            ASSERT_NE(place, places.end());
            // The text as it stands in the file, such as 230.5, and not the six decimals of the
            // report.
            EXPECT_EQ(place->reading_item, c.readings[i]);
            // The commas around the reading make it match a whole item, not digits inside a longer
            // one.
            EXPECT_EQ(place->line, line_of(c.bytes, "," + c.readings[i] + ","));
            EXPECT_EQ(place->first_token + " " + place->first_item, c.times[i]);
        }
    }
}

// The findings come from the first reading of the file, and the places from a second look at it.
// If the two no longer agree, naming no line is better than naming a wrong one.
TEST(Summary, NamesNoPlaceInAFileChangedSinceItWasRead)
{
    const std::string bytes = header + row("00:00", "150") + row("00:01", "200");
    const ExportFile file(bytes);
    const Loaded got = load_and_run(file);
    // 200 is the only reading above 190, so it is the highest, the first and the last above, and
    // the three share one place.
    EXPECT_EQ(checked_places(got.findings, file.path().c_str()).size(), 1U) << "the highest, first and last above";
    // The changes fail in different ways: the row is still there with another reading, the row
    // number now falls on another reading, or the file ends before it. With a voltage row put in
    // front, the second row is the one with 150, where 200 was found before.
    const struct {
        const char *what;
        std::string bytes;
    } changed[] = {
        {"a reading changed", header + row("00:00", "150") + row("00:01", "200.5")},
        {"a row put before", header + row("00:00", "1", gbk_voltage) + row("00:00", "150") + row("00:01", "200")},
        {"cut short", header + row("00:00", "150")},
        {"gone", ""},
    };
    for (const auto &c : changed) {
        SCOPED_TRACE(c.what);
        // Writes to the same path while the findings of the old content are kept, as if the export
        // had been saved again between the two looks.
        file.write(c.bytes);
        EXPECT_TRUE(checked_places(got.findings, file.path().c_str()).empty());
    }
    // Without a place the summary still gives the counts and the highest, only without line and
    // time.
    EXPECT_EQ(after_report(got.findings, {}, {}, 200, {}, "", Language::english),
              std::vector<std::string>{
                  "powerscreen: 2 active-power readings, 1 above 190 (flag 1); the highest is 200.000000"});
}

// Where no one watches, the note gives a count without a line or the text found. Only active-power
// rows count: "--" in a voltage row adds nothing. Zero in its different spellings is a number, and
// so is "0x", of which the leading 0 can be read.
TEST(Summary, CountsReadingsThatAreNotNumbersWhereNoOneReads)
{
    const struct {
        const char *what;
        std::string rows;
        std::string english, chinese;
    } cases[] = {
        {"numbers only, 0 among them", row("00:00", "0") + row("00:01", "-0") + row("00:02", "0x"), "", ""},
        {"one", row("00:00", "--") + row("00:01", "--", gbk_voltage),
         "powerscreen: 1 reading is not a number and counts as 0", "powerscreen: 1 条读数不是数字，按 0 处理"},
        {"several", row("00:00", "nan") + row("00:01", "N/A") + row("00:02", "kW"),
         "powerscreen: 3 readings are not numbers and count as 0", "powerscreen: 3 条读数不是数字，按 0 处理"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ExportFile file(header + c.rows);
        // false: the findings are drawn for output that goes somewhere other than a console.
        const Loaded got = load_and_run(file, false);
        EXPECT_EQ(not_numbers_note(got.findings, Language::english), c.english);
        EXPECT_EQ(not_numbers_note(got.findings, Language::simplified_chinese), c.chinese);
    }
}

TEST(Summary, FitsEveryLineToTheWindow)
{
    // Has blanks in a folder name and in the file name, places where a break would spoil the path
    // for someone who copies it.
    const std::string path = "C:\\Users\\Zemlor\\OneDrive - Contoso\\Desktop\\s1 - Copy.csv";
    const struct {
        const char *what;
        std::string line;
        // lead is the length in bytes of the opening label: 13 for "powerscreen: ", and 9 for 提示：,
        // three characters of three bytes in UTF-8. width is in columns, of which a Chinese
        // character takes two.
        std::size_t lead, width;
        // Lines after the first begin with two blanks, and these count in the width. At width 40,
        // "powerscreen > report.txt keeps all of it" is 40 columns by itself and 42 with them, so
        // "it" moves to another line. Commands, paths and groups in brackets are kept together; a
        // path or number wider than the window gets a line to itself and runs over.
        std::vector<std::string> lines;
    } cases[] = {
        {"as wide as the width", std::string(79, 'x'), 0, 79, {std::string(79, 'x')}},
        {"after a clause",
         "powerscreen: the window kept only the last 24 of the report's 40 lines: powerscreen > report.txt keeps all "
         "of it",
         13,
         79,
         {"powerscreen: the window kept only the last 24 of the report's 40 lines:",
          "  powerscreen > report.txt keeps all of it"}},
        {"never inside the command",
         "powerscreen: the window kept only the last 24 lines of 40: powerscreen > report.txt keeps all of it",
         13,
         40,
         {"powerscreen: the window kept only the", "  last 24 lines of 40:", "  powerscreen > report.txt keeps all of",
          "  it"}},
        {"never inside a path with blanks",
         "hint: found " + path + ": rename it to s1.csv",
         6,
         60,
         {"hint: found", "  " + path + ":", "  rename it to s1.csv"}},
        {"a path wider than the window on a line of its own",
         "powerscreen: " + path + ": File not found.",
         13,
         30,
         {"powerscreen:", "  " + path + ":", "  File not found."}},
        {"a Chinese character takes two columns",
         "powerscreen: 窗口只保留了报告 40 行中的最后 24 行：powerscreen > report.txt 可以保存完整的报告",
         13,
         79,
         {"powerscreen: 窗口只保留了报告 40 行中的最后 24 行：", "  powerscreen > report.txt 可以保存完整的报告"}},
        {"a Chinese path and a clause",
         "提示：找到了 C:\\Users\\Zemlor\\桌面\\s1 - 副本.csv（再次下载或复制所得的文件），请把它重命名为 s1.csv",
         9,
         79,
         {"提示：找到了 C:\\Users\\Zemlor\\桌面\\s1 - 副本.csv（再次下载或复制所得的文件），",
          "  请把它重命名为 s1.csv"}},
        {"a reading wider than the window",
         "  the highest is " + std::string(100, '9') + ".000000, on line 2 (2021-06-01 00:00:00)",
         2,
         79,
         {"  the highest is", "  " + std::string(100, '9') + ".000000,", "  on line 2 (2021-06-01 00:00:00)"}},
        {"a Chinese path wider than the window before a bracket",
         "提示：找到了 C:\\Users\\Zemlor\\桌面\\s1 - 副本.csv（再次下载或复制所得的文件），请把它重命名为 s1.csv",
         9,
         30,
         {"提示：找到了", "  C:\\Users\\Zemlor\\桌面\\s1 - 副本.csv", "  （再次下载或复制所得的文件），",
          "  请把它重命名为 s1.csv"}},
        {"a group in brackets stays whole",
         "powerscreen: 1 条有功功率读数，其中 1 条大于 190（标记为 1），读数为 195.200000",
         13,
         45,
         {"powerscreen: 1 条有功功率读数，", "  其中 1 条大于 190（标记为 1），", "  读数为 195.200000"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fit_line(c.line, c.lead, c.width), c.lines);
    }
}

// The lines kept are what is left of the window after everything drawn below the report, including
// the line that says so. Whatever adds a line below must lower the number by one, or the person is
// told of lines that have already scrolled away.
TEST(Summary, SaysHowMuchOfALongReportTheWindowKept)
{
    // 13 readings and their flags: 26 lines. Below them the summary, the
    // prompt and the line that the cursor waits on.
    std::string rows = header;
    for (int i = 0; i < 13; ++i)
        rows += row("00:00", "200");
    const ExportFile file(rows);
    const Loaded got = load_and_run(file);
    // This has 87 columns, so it stays one line in a window of 120 and is broken in one of 80,
    // where the semicolon at the break is dropped.
    const std::string summary =
        "powerscreen: 13 active-power readings, 13 above 190 (flag 1); the highest is 200.000000";
    const std::vector<std::string> summary_in_80 = {"powerscreen: 13 active-power readings, 13 above 190 (flag 1)",
                                                    "  the highest is 200.000000"};
    const std::string prompt = "Press Enter to exit.";
    // The wording for a window wide enough to hold it on one line; at 80 columns it takes two,
    // which costs one more line of the report.
    const auto kept = [](const std::string &lines) {
        return "powerscreen: the window kept only the last " + lines +
               " of the report's 26 lines: powerscreen > report.txt keeps all of it";
    };
    const auto kept_in_80 = [](const std::string &lines) {
        return std::vector<std::string>{"powerscreen: the window kept only the last " + lines +
                                            " of the report's 26 lines:",
                                        "  powerscreen > report.txt keeps all of it"};
    };
    // Takes the first list by value, so the shared wanted lists are not changed when one is
    // extended.
    const auto plus = [](std::vector<std::string> a, const std::vector<std::string> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct {
        const char *what;
        std::size_t columns;
        // Lines first, then columns. Zeros stand for a terminal that does not tell how much it
        // keeps, and then nothing is said about lost lines.
        ScreenBuffer window;
        std::string prompt;
        // 29 lines just hold the report's 26, one of summary, the prompt and the cursor's line.
        // With 28 the extra message takes a line too: 28 - 4 = 24. At 80 columns summary and
        // message take two each, so 25 lines leave 25 - 2 - 2 - 1 - 1 = 19, or 20 without a
        // prompt. A window of 3 is smaller than what stands below, and the number stops at 0
        // instead of wrapping round.
        std::vector<std::string> lines;
    } cases[] = {
        {"a terminal that keeps what it likes", 80, {0, 0}, prompt, summary_in_80},
        {"a window that keeps it all", 120, {9001, 120}, prompt, {summary}},
        {"a window that keeps it and the lines below just so", 120, {29, 120}, prompt, {summary}},
        {"one line short", 120, {28, 120}, prompt, {summary, kept("24")}},
        {"80 columns break the summary and this line", 80, {25, 80}, prompt, plus(summary_in_80, kept_in_80("19"))},
        {"no prompt", 80, {25, 80}, "", plus(summary_in_80, kept_in_80("20"))},
        {"a window of fewer lines than those below", 80, {3, 80}, prompt, plus(summary_in_80, kept_in_80("0"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(after_report(got.findings, {}, {}, c.columns, c.window, c.prompt, Language::english), c.lines);
    }
    // A note after the summary takes its lines too.
    const std::string note = "powerscreen: the last row is cut short";
    // The note takes one line more than the same window without it, so 19 becomes 18.
    EXPECT_EQ(after_report(got.findings, {}, {note}, 80, {25, 80}, prompt, Language::english),
              plus(plus(summary_in_80, {note}), kept_in_80("18")));
    // A Chinese character takes two columns: the summary's 81 fit 120 but
    // not 80, and the line of what was kept is 94.
    const std::string chinese_summary =
        "powerscreen: 13 条有功功率读数，其中 13 条大于 190（标记为 1），最大值 200.000000";
    const auto chinese_kept = [](const std::string &lines) {
        return "powerscreen: 窗口只保留了报告 26 行中的最后 " + lines +
               " 行：powerscreen > report.txt 可以保存完整的报告";
    };
    EXPECT_EQ(after_report(got.findings, {}, {}, 120, {28, 120}, "按回车键退出。", Language::simplified_chinese),
              (std::vector<std::string>{chinese_summary, chinese_kept("24")}));
    EXPECT_EQ(after_report(got.findings, {}, {}, 80, {25, 80}, "按回车键退出。", Language::simplified_chinese),
              (std::vector<std::string>{"powerscreen: 13 条有功功率读数，其中 13 条大于 190（标记为 1）",
                                        "  最大值 200.000000", "powerscreen: 窗口只保留了报告 26 行中的最后 19 行：",
                                        "  powerscreen > report.txt 可以保存完整的报告"}));
}

// Before the report only its own lines are set against the window, so 26 lines in a window of 26
// bring no warning, though what follows the report may still push some out. A window of unknown
// size brings none either. The message is fitted to the columns as well: two lines at 80, one at
// 120.
TEST(Summary, SaysBeforeALongReportHowToKeepIt)
{
    EXPECT_TRUE(before_report(26, {0, 0}, Language::english).empty());
    EXPECT_TRUE(before_report(26, {26, 80}, Language::english).empty());
    EXPECT_EQ(before_report(500000, {9001, 80}, Language::english),
              (std::vector<std::string>{"powerscreen: the report has 500000 lines, and the window keeps only 9001:",
                                        "  powerscreen > report.txt keeps all of it"}));
    EXPECT_EQ(
        before_report(500000, {9001, 120}, Language::simplified_chinese),
        std::vector<std::string>{
            "powerscreen: 报告有 500000 行，而窗口只能保留 9001 行：powerscreen > report.txt 可以保存完整的报告"});
}

// An empty text still takes a line, and 80 columns fill a window of 80 without starting a second.
// A mixed text counts by columns: 73 letters and four Chinese characters make 73 + 8 = 81, which
// is two lines, though it has only 77 characters.
TEST(Summary, CountsTheColumnsAndLinesThatAConsoleDraws)
{
    const struct {
        std::string text;
        std::size_t columns, lines;
    } cases[] = {
        {"", 0, 1},
        {std::string(80, 'x'), 80, 1},
        {std::string(81, 'x'), 81, 2},
        {"按回车键退出。", 14, 1},
        {std::string(66, 'x') + "有功功率", 74, 1},
        {std::string(73, 'x') + "有功功率", 81, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(columns_of(c.text), c.columns);
        EXPECT_EQ(lines_filled(c.text, 80), c.lines);
    }
    // Text is fitted to one column less than the window, which is where the width of 79 in the
    // cases of fit_line comes from.
    EXPECT_EQ(line_width(80), 79U);
}

} // namespace
