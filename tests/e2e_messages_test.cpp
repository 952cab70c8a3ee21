// The end-to-end cases of a run that gives no report, or an empty one, and
// says why; end_to_end.hpp says how they run.
#include "e2e_notes.hpp"
#include "end_to_end.hpp"
#include "terminal.hpp"

#include <string>
#include <vector>

namespace {

using namespace end_to_end;

const Said no_rows = {"powerscreen: the export holds no rows", "powerscreen: 导出文件中没有数据行",
                      "powerscreen: 匯出檔案中沒有資料列"};
const Said workbook = Said{"powerscreen: the export is an Excel workbook, not CSV: ",
                           "powerscreen: 导出文件是 Excel 工作簿，不是 CSV 文件：",
                           "powerscreen: 匯出檔案是 Excel 活頁簿，不是 CSV 檔案："} +
                      resave;
// utf8_export holds three active-power rows; the count goes into the note as text.
const Said utf8_note = utf8_rows_note("3");

TEST_F(EndToEnd, SaysWhyAReportIsEmpty)
{
    const std::string row = "2021-06-01 00:00:00,", gbk_rows = sample_export.substr(sample_export.find("\r\n") + 2);
    // total is a longer name that ends in the whole name of active power. The case "other names"
    // expects it among the other quantities, so a name has to equal active power's, not just
    // contain it.
    const std::string V = gbk_voltage, I = gbk_current, total = "\xD7\xDC" + P;
    // The workbook strings hold NULs, so their lengths, 19 and 16, are given; a bare literal would
    // stop at its first NUL. A row without a fifth item counts under an empty name: two of them
    // and one named P give "(empty) (2), P (1)". A date with nothing behind it is half a row and
    // is not counted. Where UTF-8 and GBK rows are mixed, the GBK rows give the report and no note
    // is written.
    const struct {
        const char *what;
        std::string bytes, out, err;
    } cases[] = {
        {"an empty file", "", "", said({empty_file})},
        {"a header only", "time,value\r\n", "", said({no_rows})},
        {"half a pair", "h\r\n2021-06-01\r\n", "", said({no_rows})},
        {"other names",
         "h\r\n" + row + "230,V,A," + V + "\r\n" + row + "5,A,A," + I + "\r\n" + row + "9,kW,A," + total + "\r\n" +
             row + "231,V,A," + V + "\r\n" + row + "6,A,A," + I + "\r\n",
         "",
         said({no_active_power("5",
                               {"电压 (2), 电流 (2), 总有功功率 (1)", "电压（2 行）、电流（2 行）、总有功功率（1 行）",
                                "电压（2 列）、电流（2 列）、总有功功率（1 列）"})})},
        {"rows without a fifth item", "h\r\n" + row + "230,V,A\r\n" + row + "231,V,A\r\n" + row + "9,kW,A,P\r\n", "",
         said(
             {no_active_power("3", {"(empty) (2), P (1)", "（空）（2 行）、P（1 行）", "（空）（2 列）、P（1 列）"})})},
        {"an .xlsx workbook",
         std::string("PK\x03\x04\x14\x00\x06\x00\x08\x00\x00\x00!\x00 b\xEE\x9dh", 19) + "\n" + row, "",
         said({workbook})},
        {"an .xls workbook", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00\x00 \x00\x3E\x00\x03\x00", 16), "",
         said({workbook})},
        {"UTF-8", utf8_export, "", said({utf8_note})},
        {"UTF-8 with the BOM", "\xEF\xBB\xBF" + utf8_export, "", said({utf8_note})},
        {"GBK and UTF-8 rows", utf8_export + gbk_rows, sample_report, ""},
        {"a report", sample_export, sample_report, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        place(c.bytes);
        expect_report(run(), c.out, c.err);
    }
}

TEST_F(EndToEnd, HintsWhereTheExportIsAfterAFailedOpen)
{
    const std::string folder = shown_in_account("Desktop");
    const Said not_found = alike(shown_prefix() + reason(Reason::file_not_found));
    const auto renamed = [&](const std::string &name) -> Said {
        const std::string path = shown_in_account("Desktop/" + name);
        return {"hint: found " + path +
                    ": rename it to s1.csv (to see the extensions in Explorer, tick View > File name extensions)",
                "提示：找到了 " + path +
                    "，请把它重命名为 s1.csv（要在资源管理器中看到扩展名，请勾选“查看”>“文件扩展名”）",
                "提示：找到了 " + path +
                    "，請將它重新命名為 s1.csv（若要在檔案總管中看到副檔名，請勾選「檢視」>「副檔名」）"};
    };
    // A new name does not turn a workbook into CSV, so the hint is to save it again under the
    // right name, not to rename it.
    const auto resaved = [&](const std::string &name) -> Said {
        const std::string path = shown_in_account("Desktop/" + name);
        return Said{"hint: found the Excel workbook " + path + ": ", "提示：找到了 Excel 工作簿 " + path + "，",
                    "提示：找到了 Excel 活頁簿 " + path + "，"} +
               resave + Said{", under the name s1.csv", "，文件名为 s1.csv", "，檔名為 s1.csv"};
    };
    const auto in_onedrive = [&](const std::string &name) -> Said {
        const std::string path = shown_in_account(name);
        return {"hint: found " + path + " in OneDrive: move it to " + folder,
                "提示：在 OneDrive 中找到了 " + path + "，请把它移动到 " + folder,
                "提示：在 OneDrive 中找到了 " + path + "，請將它移到 " + folder};
    };
    // The hints have a fixed order that does not follow the order of the files: s1.xls is placed
    // before s1.txt, yet the text file is named first, and Desktop comes before OneDrive. Names
    // that are merely close, such as s1.csvx or s1 (x).csv, get the general hint of where the
    // export goes. A folder counts as OneDrive under that name alone or with " - " and an account
    // behind it, which OneDriveTemp lacks.
    const struct {
        const char *what;
        std::vector<std::string> files; // below the account folder
        std::string err;
    } cases[] = {
        {"nothing like it", {}, said({not_found, where_it_goes(folder)})},
        {"s1.csv.csv", {"Desktop/s1.csv.csv"}, said({not_found, renamed("s1.csv.csv")})},
        {"s1.csv.txt", {"Desktop/s1.csv.txt"}, said({not_found, renamed("s1.csv.txt")})},
        {"s1.txt", {"Desktop/s1.txt"}, said({not_found, renamed("s1.txt")})},
        {"s1", {"Desktop/s1"}, said({not_found, renamed("s1")})},
        {"s1.xlsx", {"Desktop/s1.xlsx"}, said({not_found, resaved("s1.xlsx")})},
        {"s1.xls", {"Desktop/s1.xls"}, said({not_found, resaved("s1.xls")})},
        {"a text and a workbook",
         {"Desktop/s1.xls", "Desktop/s1.txt"},
         said({not_found, renamed("s1.txt"), resaved("s1.xls")})},
        {"other files",
         {"Desktop/s2.csv", "Desktop/s1.csvx", "Desktop/s1.csv.bak", "Desktop/s1 (x).csv", "Desktop/s1 - Copy.txt"},
         said({not_found, where_it_goes(folder)})},
        {"OneDrive", {"OneDrive/Desktop/s1.csv"}, said({not_found, in_onedrive("OneDrive/Desktop/s1.csv")})},
        {"OneDrive, its Desktop in Chinese",
         {"OneDrive/桌面/s1.csv"},
         said({not_found, in_onedrive("OneDrive/桌面/s1.csv")})},
        {"OneDrive of a work account",
         {"OneDrive - Contoso/Desktop/s1.csv"},
         said({not_found, in_onedrive("OneDrive - Contoso/Desktop/s1.csv")})},
        {"a folder named like OneDrive", {"OneDriveTemp/Desktop/s1.csv"}, said({not_found, where_it_goes(folder)})},
        {"s1.txt and OneDrive",
         {"Desktop/s1.txt", "OneDrive/Desktop/s1.csv"},
         said({not_found, renamed("s1.txt"), in_onedrive("OneDrive/Desktop/s1.csv")})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing may lie at the path itself, or the open would succeed and no hint would be
        // given.
        place(std::nullopt);
        for (const std::string &file : c.files)
            place_in_account(file);
        expect_failure(run(), c.err);
        clear_account();
    }
}

TEST_F(EndToEnd, HintsThatOnlyAnAdministratorMakesAMissingFolder)
{
    place(std::nullopt);
    // With the Desktop folder gone, the error changes from a file that is not found to a path that
    // is not found, and the hint about the folder comes before the one about the file.
    fs::remove_all(input_.parent_path());
    place_in_account("OneDrive/Desktop/s1.csv");
    const std::string folder = shown_in_account("Desktop"), onedrive = shown_in_account("OneDrive/Desktop/s1.csv");
    expect_failure(run(),
                   said({alike(shown_prefix() + reason(Reason::path_not_found)),
                         {"hint: the folder " + folder +
                              " does not exist, and only an administrator can make it: README.txt says how",
                          "提示：文件夹 " + folder + " 不存在，只有管理员才能新建它，方法见 README.zh-CN.txt",
                          "提示：資料夾 " + folder + " 不存在，只有系統管理員才能建立它，方法請見 README.zh-TW.txt"},
                         {"hint: found " + onedrive + " in OneDrive: move it to " + folder,
                          "提示：在 OneDrive 中找到了 " + onedrive + "，请把它移动到 " + folder,
                          "提示：在 OneDrive 中找到了 " + onedrive + "，請將它移到 " + folder}}));
}

TEST_F(EndToEnd, HintsAtTheExportOnTheUsersOwnDesktop)
{
    if (!under_wine())
        GTEST_SKIP() << "the Linux build asks no shell for the user's Desktop";
    place(std::nullopt);
    // This is the Desktop of the user who runs the program, not the one in the account folder that
    // the path names; the hint calls it "your own Desktop" to tell the two apart.
    const fs::path own = own_folder("Desktop") / "s1.csv";
    std::ofstream(own, std::ios::binary) << sample_export;
    const std::string folder = shown_in_account("Desktop");
    const std::string shown = "C:\\users\\" + own.parent_path().parent_path().filename().string() + "\\Desktop\\s1.csv";
    expect_failure(run(), said({alike(shown_prefix() + reason(Reason::file_not_found)),
                                {"hint: found " + shown + " on your own Desktop: move it to " + folder,
                                 "提示：在当前用户的桌面上找到了 " + shown + "，请把它移动到 " + folder,
                                 "提示：在目前使用者的桌面上找到了 " + shown + "，請將它移到 " + folder}}));
}

TEST_F(EndToEnd, TellsAnExportHeldOpenByAnotherProgram)
{
    if (!under_wine())
        GTEST_SKIP() << "Linux lets every program open a file that another holds";
    // Without the holder program the command below would have nothing to run, so the test stops
    // here with the reason.
    ASSERT_NE(env("POWERSCREEN_HOLDER"), "") << "POWERSCREEN_HOLDER is not set";
    const Said held = {
        "hint: another program holds the export open without letting others read it; the meter "
        "software may still be writing it: close that program, or wait until the export is written, "
        "and run powerscreen again",
        "提示：另一个程序打开了导出文件，且不允许其他程序读取；电表软件可能仍在写入该文件。请关闭该程序，"
        "或等导出文件写完，然后重新运行 powerscreen",
        "提示：另一個程式開啟了匯出檔案，且不允許其他程式讀取；電表軟體可能仍在寫入該檔案。請關閉該程式，"
        "或等匯出檔案寫完，然後重新執行 powerscreen"};
    // share is passed to the holder and says what it lets other programs do with the file
    // meanwhile. With none the open fails with a sharing violation and status 1; with read-write
    // the same open file gives the full report and status 0.
    const struct {
        const char *share;
        std::string out, err;
        int status;
    } cases[] = {
        {"none", "", said({alike(shown_prefix() + reason(Reason::sharing_violation)), held}), 1},
        {"read-write", sample_report, "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.share);
        place(sample_export);
        const fs::path said_held = work_ / "held";
        // exec puts the holder in the place of the shell, so that running() and press_key() deal
        // with the holder itself. The single quotes keep the shell from reading the backslashes of
        // the Windows path. Its output goes to a file that the loop below can read.
        Started holder("exec " + env("POWERSCREEN_HOLDER") + " '" + env("POWERSCREEN_SHOWN_PATH") + "' " + c.share +
                       " >'" + said_held.string() + "'");
        bool holds = false;
        // The holder prints held once it has the export open, and run() must not start before
        // that. The wait is 3000 tries of 10 ms, about 30 seconds, and ends early if the holder
        // exits.
        for (int tries = 0; tries < 3000 && !holds && holder.running(); ++tries) {
            holds = from_crlf(read(said_held)) == "held\n";
            if (!holds)
                usleep(10000);
        }
        ASSERT_TRUE(holds) << "hold_export did not open the export";
        const Result got = run();
        EXPECT_TRUE(same_text(got.out, c.out));
        EXPECT_EQ(got.err, c.err) << hexdump(got.err);
        EXPECT_EQ(got.status, c.status);
        // The holder keeps the file open until it gets a key, so this comes after the run has been
        // checked.
        EXPECT_EQ(holder.press_key(), 0);
    }
}

TEST_F(EndToEnd, WritesItsMessagesToAConsoleAsText)
{
    // script(1) gives the program a terminal; Wine gives a program on one a
    // console, which shows what it is given in UTF-8. The terminal is wide
    // enough for the note on one line.
    place("h\r\nd t,230,V,A," + gbk_voltage + "\r\n");
    const std::string log = (work_ / "console").string();
    // With -e, script passes on the exit status of the command, so the 0 covers powerscreen as
    // well as script. stty comes first in the same shell, since the width has to be set before the
    // note is written.
    ASSERT_EQ(std::system(
                  ("script -qec \"stty cols 200; " + env("POWERSCREEN_CMD") + " </dev/null\" '" + log + "' >/dev/null")
                      .c_str()),
              0);
    const std::string shown = shown_text(read(log));
    const Said note = no_active_power("1", {"电压 (1)", "电压（1 行）", "电压（1 列）"});
    // The log is what the terminal received and may hold more than the note, so the note is
    // searched for in it and not compared with the whole.
    EXPECT_NE(shown.find(note.shown()), std::string::npos) << shown;
}

TEST_F(EndToEnd, TellsADirectoryAtThePath)
{
    place_directory();
    // Linux opens a directory and fails to read it; Windows does not open it.
    const std::string path = shown_in_account("Desktop/s1.csv");
    // The single expected text serves both systems: although the failure arises at different
    // steps, the user is to see the same kind of error line and hint.
    expect_failure(run(),
                   said({alike(shown_prefix() + reason(Reason::is_a_directory)),
                         {"hint: " + path +
                              " is a folder, not the export: rename or remove the folder, and put the export "
                              "there under that name",
                          "提示：" + path + " 是文件夹，不是导出文件：请重命名或删除该文件夹，再把导出文件放在 " +
                              shown_in_account("Desktop") + " 中，文件名为 s1.csv",
                          "提示：" + path + " 是資料夾，不是匯出檔案：請重新命名或刪除該資料夾，再將匯出檔案放在 " +
                              shown_in_account("Desktop") + " 中，檔名為 s1.csv"}}));
}

} // namespace
