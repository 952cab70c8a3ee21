// The end-to-end cases of a run at a console window: what the person there
// reads on it, besides the report; end_to_end.hpp says how they run.
#include "e2e_notes.hpp"
#include "end_to_end.hpp"
#include "terminal.hpp"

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
        shown += chinese() ? line.chinese : line.english;
    return shown;
}

// What a file that the program wrote holds, with LF line ends.
std::string written(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    return under_wine() ? from_crlf(bytes) : bytes;
}

const Said press_enter = {"Press Enter to exit.", "按回车键退出。"};

// The summary of sample_report.
const Said sample_summary = {
    "powerscreen: 3 active-power readings, 1 above 190 (flag 1); the highest is 200.000000, on line 4 (2021-06-01 "
    "00:00:15)",
    "powerscreen: 3 条有功功率读数，其中 1 条大于 190（标记为 1），最大值 200.000000，在第 4 行（2021-06-01 "
    "00:00:15）"};

TEST_F(EndToEnd, SaysAtAConsoleWhatItFoundAndThatItWaits)
{
    const std::string out = (work_ / "out").string(), err = (work_ / "err").string();
    const std::string to_file = " >'" + out + "'", key = " " + one_key();
    const Said not_found = both(shown_prefix() + reason(Reason::file_not_found));
    const Said none = no_active_power("1", "电压 (1)", "电压（1 行）");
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
                   (c.shown.empty() || c.shown.back().english != press_enter.english || written(out) == c.out);
        });
        EXPECT_EQ(got.shown, shown);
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
    const std::vector<Said> summary = {
        {"powerscreen: 20 active-power readings, 20 above 190 (flag 1)",
         "powerscreen: 20 条有功功率读数，其中 20 条大于 190（标记为 1）"},
        {"  the highest is 200.000000, on line 2 (d t)", "  最大值 200.000000，在第 2 行（d t）"},
        {"  the first above 190 is on line 2 (d t), the last on line 21 (d t)",
         "  第一条大于 190 的读数在第 2 行（d t），最后一条在第 21 行（d t）"}};
    const std::vector<Said> before = {
        {"powerscreen: the report has 40 lines, and the window keeps only 30:",
         "powerscreen: 报告有 40 行，而窗口只能保留 30 行："},
        {"  powerscreen > report.txt keeps all of it", "  powerscreen > report.txt 可以保存完整的报告"}};
    // Below the report: these, the prompt and the line that the cursor
    // waits on.
    const std::vector<Said> kept = {
        {"powerscreen: the window kept only the last 23 of the report's 40 lines:",
         "powerscreen: 窗口只保留了报告 40 行中的最后 23 行："},
        {"  powerscreen > report.txt keeps all of it", "  powerscreen > report.txt 可以保存完整的报告"}};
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

} // namespace
