// The end-to-end cases of a run with arguments, which the program never
// reads: its report is the one without them, and stderr says, before the
// report and again at the end, that each file named was not read;
// end_to_end.hpp says how they run.
#include "e2e_notes.hpp"
#include "end_to_end.hpp"
#include "terminal.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace end_to_end;

// The line on an argument that is not the export.
Said not_read(const std::string &argument)
{
    const std::string input = env("POWERSCREEN_SHOWN_PATH");
    return {"powerscreen: " + argument + " was not read: powerscreen reads only " + input,
            "powerscreen: 未读取 " + argument + "：powerscreen 只读取 " + input,
            "powerscreen: 未讀取 " + argument + "：powerscreen 只讀取 " + input};
}

// The hint after it when the argument names a file.
Said screen_it(const std::string &folder)
{
    return {"hint: to screen it, copy it to " + folder + " under the name s1.csv",
            "提示：要筛查该文件，请把它复制到 " + folder + " 中，文件名为 s1.csv",
            "提示：若要篩檢該檔案，請將它複製到 " + folder + " 中，檔名為 s1.csv"};
}

// A command's arguments, each in single quotes for the shell.
std::string quoted(const std::vector<std::string> &arguments)
{
    std::string words;
    for (const std::string &argument : arguments)
        words += " '" + argument + "'";
    return words;
}

// The host directory that stands for drive C:, four folders above the
// input, C:\Users\Zemlor\Desktop\s1.csv.
fs::path drive_c(const fs::path &input) { return input.parent_path().parent_path().parent_path().parent_path(); }

// A path on drive C:, named with '\', as the program under test is given it:
// as it is under Wine, on the host on Linux.
std::string given(const fs::path &input, const std::string &windows_path)
{
    if (under_wine())
        return windows_path;
    std::string path = drive_c(input).string() + windows_path.substr(2);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Files in C:\ps for the arguments to name, made anew.
void place_files(const fs::path &input, const std::vector<std::string> &names)
{
    const fs::path folder = drive_c(input) / "ps";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const std::string &name : names)
        std::ofstream(folder / name) << "x";
}

// What stderr holds with these lines on the arguments around lines, as
// the program says them before the report and again at its end.
std::string around(const std::vector<Said> &notes, std::initializer_list<Said> lines = {})
{
    std::string told;
    for (const Said &note : notes)
        told += said({note});
    return told + said(lines) + told;
}

TEST_F(EndToEnd, TellsThatAnArgumentWasNotRead)
{
    place_files(input_, {"other.csv", "数据 1.csv"});
    const std::string other = given(input_, "C:\\ps\\other.csv"), missing = given(input_, "C:\\ps\\missing.csv"),
                      chinese = given(input_, "C:\\ps\\数据 1.csv");
    const Said hint = screen_it(shown_in_account("Desktop"));
    place(sample_export);
    const Result plain = run();
    expect_report(plain, sample_report);
    const struct {
        const char *what;
        std::vector<std::string> arguments;
        std::vector<Said> notes;
    } cases[] = {
        {"another file", {other}, {not_read(other), hint}},
        {"a missing file", {missing}, {not_read(missing)}},
        {"a Chinese path", {chinese}, {not_read(chinese), hint}},
        {"two arguments", {missing, other}, {not_read(missing), not_read(other), hint}},
        {"the export in other case", {given(input_, "c:\\users\\zemlor\\desktop\\S1.CSV")}, {}},
        {"the export by way of ..", {given(input_, "C:\\Users\\Zemlor\\Downloads\\..\\Desktop\\s1.csv")}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Result got = run_command(env("POWERSCREEN_CMD") + quoted(c.arguments));
        EXPECT_TRUE(same_text(got.out, plain.out));
        EXPECT_EQ(got.err, around(c.notes)) << hexdump(got.err);
        EXPECT_EQ(got.status, 0);
    }
    SCOPED_TRACE("a failed open");
    place(std::nullopt);
    expect_failure(run_command(env("POWERSCREEN_CMD") + quoted({other})),
                   around({not_read(other), hint}, {alike(shown_prefix() + reason(Reason::file_not_found)),
                                                    where_it_goes(shown_in_account("Desktop"))}));
    fs::remove_all(drive_c(input_) / "ps");
}

// Lines as a terminal shows them, one after the other: UTF-8, as Wine
// writes a console's text to its terminal.
std::string shown_lines(const std::vector<Said> &lines)
{
    std::string shown;
    for (const Said &line : lines)
        shown += line.shown();
    return shown;
}

TEST_F(EndToEnd, TellsAtAConsoleThatAnArgumentWasNotRead)
{
    place_files(input_, {"other.csv"});
    const std::string other = given(input_, "C:\\ps\\other.csv"), out = (work_ / "out").string();
    const std::vector<Said> notes = {not_read(other), screen_it(shown_in_account("Desktop"))};
    const Said not_found = alike(shown_prefix() + reason(Reason::file_not_found));
    const struct {
        const char *what;
        std::optional<std::string> bytes;
        std::vector<Said> between; // what the terminal shows between the notes
        std::string out;
        int status;
    } cases[] = {
        {"a report", sample_export, {sample_summary}, sample_report, 0},
        {"a failed open", std::nullopt, {not_found, where_it_goes(shown_in_account("Desktop"))}, "", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        place(c.bytes);
        std::vector<Said> lines = notes;
        lines.insert(lines.end(), c.between.begin(), c.between.end());
        lines.insert(lines.end(), notes.begin(), notes.end());
        lines.push_back(press_enter);
        const std::string shown = shown_lines(lines);
        const OnTerminal got = on_terminal("exec " + env("POWERSCREEN_CMD") + quoted({other}) + " >'" + out + "'", 25,
                                           [&](const std::string &now) { return now == shown; });
        EXPECT_EQ(got.shown, shown);
        EXPECT_TRUE(same_text(under_wine() ? from_crlf(read(out)) : read(out), c.out));
        EXPECT_EQ(got.status, c.status);
    }
    fs::remove_all(drive_c(input_) / "ps");
}

TEST_F(EndToEnd, SaysHowMuchOfALongReportTheWindowKeptAboveTheArgumentLines)
{
    // 20 readings above 190: 40 lines of report.
    std::string rows = "h\r\n";
    for (int i = 0; i < 20; ++i)
        rows += "d t,200,u,v," + P + "\r\n";
    place(rows);
    const std::string missing = given(input_, "C:\\ps\\missing.csv");
    const Said summary = {
        "powerscreen: 20 active-power readings, 20 above 190 (flag 1); the highest is 200.000000, on line 2 (d t); the "
        "first above 190 is on line 2 (d t), the last on line 21 (d t)",
        "powerscreen: 20 条有功功率读数，其中 20 条大于 190（标记为 1），最大值 200.000000，在第 2 行（d t），"
        "第一条大于 190 的读数在第 2 行（d t），最后一条在第 21 行（d t）",
        "powerscreen: 20 筆有功功率讀數，其中 20 筆大於 190（標記為 1），最大值 200.000000，在第 2 行（d t），"
        "第一筆大於 190 的讀數在第 2 行（d t），最後一筆在第 21 行（d t）"};
    // Below the report, in 200 columns: a line each of the summary, of this
    // one and of the line on the argument, the prompt and the line that the
    // cursor waits on.
    const Said kept = {
        "powerscreen: the window kept only the last 25 of the report's 40 lines: powerscreen > "
        "report.txt keeps all of it",
        "powerscreen: 窗口只保留了报告 40 行中的最后 25 行：powerscreen > report.txt 可以保存完整的报告",
        "powerscreen: 視窗只保留了報告 40 行中的最後 25 行：powerscreen > report.txt 可以儲存完整的報告"};
    const struct {
        const char *what;
        unsigned short rows;
        std::vector<Said> last;
    } cases[] = {
        // The Linux build cannot know what a terminal keeps, and leaves the line out.
        {"a window of 30 lines", 30,
         under_wine() ? std::vector<Said>{summary, kept, not_read(missing), press_enter}
                      : std::vector<Said>{summary, not_read(missing), press_enter}},
        {"a window that keeps it all", 60, {summary, not_read(missing), press_enter}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string last = shown_lines(c.last);
        const OnTerminal got = on_terminal("exec " + env("POWERSCREEN_CMD") + quoted({missing}), c.rows,
                                           [&](const std::string &now) { return now.ends_with(last); });
        // The report's last line, its flag, comes right before; Wine draws it
        // without its trailing blank.
        ASSERT_TRUE(got.shown.ends_with(last)) << got.shown;
        const std::string before = got.shown.substr(0, got.shown.size() - last.size());
        EXPECT_TRUE(before.ends_with("1 ") || (under_wine() && before.ends_with("1"))) << got.shown;
        EXPECT_EQ(got.status, 0);
    }
}

} // namespace
