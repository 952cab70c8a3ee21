// The end-to-end cases of exports in another format, of an export cut
// short, and of the hints at a file near the path or at what stands there;
// end_to_end.hpp says how they run. POWERSCREEN_RUNS_AS_ZEMLOR is set where
// the Wine prefix's user is Zemlor, whose profile holds the path.
#include <iconv.h>

#include <string>
#include <vector>

#include "e2e_notes.hpp"
#include "end_to_end.hpp"

namespace {

using namespace end_to_end;

// Bytes from one encoding to another, as glibc's iconv converts them.
std::string converted(const std::string &bytes, const char *from, const char *to)
{
    const iconv_t conversion = iconv_open(to, from);
    // iconv_open reports failure as -1 cast to iconv_t, not as a null pointer, so the handle is
    // compared as an integer.
    if (reinterpret_cast<std::intptr_t>(conversion) == -1)
        throw std::runtime_error(std::string("no iconv from ") + from + " to " + to);
    // The buffer must be large enough, because iconv also returns -1 when it runs out of room, and
    // the error below would then blame the text. Four bytes for each input byte are enough here: a
    // CP1252 byte becomes at most 3 bytes of UTF-8, an ASCII byte of GBK 2 bytes of UTF-16.
    std::string in = bytes, out(4 * bytes.size() + 4, '\0');
    char *source = in.data(), *target = out.data();
    std::size_t in_left = in.size(), out_left = out.size();
    const std::size_t done = iconv(conversion, &source, &in_left, &target, &out_left);
    // Closed before the result is looked at, so that the throw below does not leave the descriptor
    // open.
    iconv_close(conversion);
    if (done == static_cast<std::size_t>(-1))
        throw std::runtime_error(std::string("not ") + from + " text");
    // out_left counts the bytes that iconv left unused. Ten bytes of input give a buffer of 44; if
    // 20 are written, the 24 NULs behind them are cut off here.
    out.resize(out.size() - out_left);
    return out;
}

// text with each of from replaced by to.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    // The search goes on behind the inserted text, so a replacement that contains from is not
    // replaced again: quoted() turns , into "," and would otherwise find the new comma without
    // end. from must not be empty, since an empty string is found at each position and the loop
    // would not stop.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// An export of CR LF lines with every item in double quotes, as some
// programs save CSV.
std::string quoted(const std::string &bytes)
{
    std::string out;
    // The line a,b becomes "a","b": replaced() puts quotes around the inner commas, and the outer
    // pair is added here. Text behind the last CR LF is dropped. Replacing single comma bytes
    // leaves GBK names whole, since the second byte of a GBK character is 0x40 or higher and a
    // comma is 0x2C.
    for (std::size_t from = 0, end; (end = bytes.find("\r\n", from)) != std::string::npos; from = end + 2)
        out += "\"" + replaced(bytes.substr(from, end - from), ",", "\",\"") + "\"\r\n";
    return out;
}

const std::string gbk_rows = sample_export.substr(sample_export.find("\r\n") + 2);

// A case passes when the run writes nothing to standard output and one note to standard error, and
// exits with 0: an export that opens but yields no report does not count as a failed run.
TEST_F(EndToEnd, SaysWhichFormatAnExportIsInThatGivesNoReport)
{
    // iconv writes no byte order mark for UTF-16LE or UTF-16BE, so the cases put FF FE or FE FF in
    // front themselves, and one case goes without.
    const std::string utf16 = converted(sample_export, "GBK", "UTF-16LE");
    const Said utf16_note = Said{"powerscreen: the export is Unicode text (UTF-16), not CSV: ",
                                 "powerscreen: 导出文件是 Unicode 文本（UTF-16），不是 CSV 文件：",
                                 "powerscreen: 匯出檔案是 Unicode 文字（UTF-16），不是 CSV 檔案："} +
                            resave;
    // An English Excel reads the GBK names as code page 1252, and saves
    // what it read as UTF-8, or as 1252, which turns each Chinese name into ?.
    const std::string as_cp1252 = converted(sample_export, "CP1252", "UTF-8");
    // Unlike in as_cp1252, the names are first read rightly as GBK, so it is real Chinese
    // characters that find no code in code page 1252.
    const std::string lost = to_cp1252(converted(sample_export, "GBK", "UTF-8"));
    const std::string row = "2021-06-01 00:00:00,";
    const struct {
        const char *what;
        std::string bytes;
        Said note;
    } cases[] = {
        {"Unicode text, tabbed", "\xFF\xFE" + replaced(utf16, std::string(",\0", 2), std::string("\t\0", 2)),
         utf16_note},
        {"UTF-16 big-endian", "\xFE\xFF" + converted(sample_export, "GBK", "UTF-16BE"), utf16_note},
        {"UTF-16 without its byte order mark, an ASCII header",
         converted("time,value,unit,phase,quantity\r\n" + gbk_rows, "GBK", "UTF-16LE"), utf16_note},
        {"GBK, tabbed", replaced(sample_export, ",", "\t"),
         Said{"powerscreen: the items are separated by tabs, not commas: ",
              "powerscreen: 各项之间用制表符分隔，而不是逗号：", "powerscreen: 各項之間以 Tab 字元分隔，而不是逗號："} +
             resave},
        {"GBK, semicolons, as an Excel saves CSV where its list separator is ;", replaced(sample_export, ",", ";"),
         Said{"powerscreen: the items are separated by semicolons, not commas: ",
              "powerscreen: 各项之间用分号分隔，而不是逗号：", "powerscreen: 各項之間以分號分隔，而不是逗號："} +
             resave},
        {"every item in double quotes", quoted(sample_export),
         Said{"powerscreen: the items are in double quotes: 3 rows name active power in quotes; ",
              "powerscreen: 各项带有双引号：有 3 行的测量量是带双引号的“有功功率”。",
              "powerscreen: 各項帶有雙引號：有 3 列的量測項目是帶雙引號的「有功功率」。"} +
             resave},
        {"quantities with a blank",
         "time,value,unit,phase,quantity\r\n" + row + "185.5,kW,A,Active Power\r\n" + row + "230.1,V,A,Voltage\r\n" +
             row + "190,kW,A,Active Power\r\n",
         {"powerscreen: line 2 has an item with a blank (as in \"Active Power\"), which ends its row there, so that "
          "rows have fewer than 5 items",
          "powerscreen: 第 2 行中有一项含有空格（如“Active Power”），该行在空格处被截断，因此有些行不足 5 项",
          "powerscreen: 第 2 行中有一項含有空格（如「Active Power」），該列在空格處被截斷，因此有些列不足 5 項"}},
        {"CSV UTF-8 of names read as code page 1252", "\xEF\xBB\xBF" + as_cp1252,
         Said{"powerscreen: the export was saved again as \"CSV UTF-8\", which is not the GBK of the meter software; ",
              "powerscreen: 导出文件已另存为“CSV UTF-8(逗号分隔)”，其编码不是电表软件使用的 GBK。",
              "powerscreen: 匯出檔案已另存為「CSV UTF-8 (逗號分隔)」，其編碼不是電表軟體使用的 GBK。"} +
             utf8_resave},
        {"names saved in code page 1252",
         lost,
         {"powerscreen: the names of the quantities are only ?: the export was saved in a code page without Chinese "
          "characters; take a new export from the meter software",
          "powerscreen: 测量量的名称只剩下“?”：导出文件保存时使用的编码不支持中文。请从电表软件重新导出",
          "powerscreen: 量測項目的名稱只剩下「?」：匯出檔案儲存時使用的字碼頁不支援中文。請從電表軟體重新匯出"}},
        {"a header alone",
         "time,value,unit,phase,quantity\r\n",
         {"powerscreen: the export holds no rows", "powerscreen: 导出文件中没有数据行",
          "powerscreen: 匯出檔案中沒有資料列"}},
    };
    for (const auto &c : cases) {
        // The whole table shares the EXPECT lines below, so the trace is what tells which case
        // failed. A failed EXPECT lets the loop go on to the cases after it.
        SCOPED_TRACE(c.what);
        place(c.bytes);
        const Result got = run();
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(got.err, said({c.note})) << hexdump(got.err);
        EXPECT_EQ(got.status, 0);
    }
}

TEST_F(EndToEnd, SaysCsvUtf8ForASingleUtf8Row)
{
    place("h\r\n2021-06-01 00:00:00,200,kW,A," + utf8_active_power + "\r\n");
    const Result got = run();
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, said({utf8_rows_note("1")})) << hexdump(got.err);
    EXPECT_EQ(got.status, 0);
}

TEST_F(EndToEnd, SaysBig5ForAnExportSavedAgainOnATraditionalChineseWindows)
{
    // In Big5 the second byte of 功 is 0x5C, the ASCII backslash. It is part of the name here and
    // has to reach the file unchanged.
    const std::string big5_power = "\xA6\xB3\xA5\x5C\xA5\x5C\xB2\x76"; // 有功功率
    // There are three rows, but the note below speaks of 2: the row named V is not active power
    // and is left out of the count.
    place("h\r\n2021-06-01 00:00:00,200,kW,A," + big5_power + "\r\n2021-06-01 00:00:00,230,V,A,V\r\n" +
          "2021-06-01 00:00:15,201,kW,A," + big5_power + "\r\n");
    const Result got = run();
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err,
              said({{"powerscreen: the export was saved again in Big5, as \"CSV (Comma delimited)\" of a "
                     "Traditional Chinese Windows: its 2 active-power rows are in Big5, not in the GBK of the "
                     "meter software, and are not read; take a new export from the meter software",
                     "powerscreen: 导出文件已在繁体中文版 Windows 上另存为 Big5 编码：其中 2 行的“有功功率”是 "
                     "Big5 编码，而不是电表软件使用的 GBK 编码，无法读取。请从电表软件重新导出",
                     "powerscreen: 匯出檔案已在繁體中文版 Windows 上另存為 Big5 編碼：其中 2 列的「有功功率」是 "
                     "Big5 編碼，而不是電表軟體使用的 GBK 編碼，無法讀取。請從電表軟體重新匯出"}}))
        << hexdump(got.err);
    EXPECT_EQ(got.status, 0);
}

TEST_F(EndToEnd, TellsALastRowCutShort)
{
    const Said &cut = last_row_cut;
    const std::string row = "2021-06-01 00:00:45,";
    // The report with the appended row in it: four readings, 201.5 as the last, then as many lines
    // of a digit and a blank. It belongs to the one case whose last row is complete although no
    // line end follows.
    const std::string report_and_one = "185.500000\n200.000000\n190.000000\n201.500000\n0 \n1 \n0 \n1 \n";
    // The row is cut before the conversion, so the file ends in the middle of a row but after a
    // whole UTF-16 unit.
    const std::string utf16 = "\xFF\xFE" + converted(sample_export + row + "20", "GBK", "UTF-16LE");
    const Said utf16_note = Said{"powerscreen: the export is Unicode text (UTF-16), not CSV: ",
                                 "powerscreen: 导出文件是 Unicode 文本（UTF-16），不是 CSV 文件：",
                                 "powerscreen: 匯出檔案是 Unicode 文字（UTF-16），不是 CSV 檔案："} +
                            resave;
    const Said workbook_note = Said{"powerscreen: the export is an Excel workbook, not CSV: ",
                                    "powerscreen: 导出文件是 Excel 工作簿，不是 CSV 文件：",
                                    "powerscreen: 匯出檔案是 Excel 活頁簿，不是 CSV 檔案："} +
                               resave;
    // What decides is whether a line end follows the last row. Without one, a row that lacks
    // items, or whose name is just the beginning of active power's, gets the note; a CR or LF
    // alone is enough to prevent it. A Chinese character takes two bytes in GBK, so substr(0, 1)
    // stops inside the first and substr(0, 6) after the third. For a workbook or UTF-16 the note
    // on the format stands alone; where no row is of use, the note on the cut comes second.
    const struct {
        const char *what;
        std::string bytes, out, err;
    } cases[] = {
        {"cut in a reading", sample_export + row + "20", sample_report, said({cut})},
        {"cut after its unit", sample_export + row + "201.5,kW", sample_report, said({cut})},
        {"cut after its date", sample_export + "2021-06-01", sample_report, said({cut})},
        {"cut after its date and a blank", sample_export + "2021-06-01 ", sample_report, said({cut})},
        {"cut inside the name's first character", sample_export + row + "201.5,kW,A," + P.substr(0, 1), sample_report,
         said({cut})},
        {"cut after the name's third character", sample_export + row + "201.5,kW,A," + P.substr(0, 6), sample_report,
         said({cut})},
        {"a whole row without a line end", sample_export + row + "201.5,kW,A," + P, report_and_one, ""},
        {"another name without a line end", sample_export + row + "230.1,V,A," + gbk_voltage, sample_report, ""},
        {"a name that starts as active power's does not", sample_export + row + "201.5,kW,A," + P.substr(0, 4) + "x",
         sample_report, ""},
        {"a short row with its line end", sample_export + row + "20\r\n", sample_report, ""},
        {"a short row with a LF", sample_export + row + "20\n", sample_report, ""},
        {"a short row with a CR alone", sample_export + row + "20\r", sample_report, ""},
        {"its date with its line end", sample_export + "2021-06-01\r\n", sample_report, ""},
        {"a report from a file that starts as a workbook does", "PK\x03\x04\r\n" + gbk_rows + row + "20", sample_report,
         said({cut})},
        {"a workbook, cut", std::string("PK\x03\x04\x14\x00\x06\x00", 8) + " d t,1", "", said({workbook_note})},
        {"UTF-16, cut", utf16, "", said({utf16_note})},
        {"no rows, cut after the date", "h\r\n2021-06-01", "",
         said({{"powerscreen: the export holds no rows", "powerscreen: 导出文件中没有数据行",
                "powerscreen: 匯出檔案中沒有資料列"},
               cut})},
        {"an empty report, cut short", "h\r\n" + row + "20", "",
         said({{"powerscreen: none of the 1 rows is active power (written in Chinese as 有功功率); the most common "
                "quantities: (empty) (1)",
                "powerscreen: 1 行中没有任何一行的测量量是“有功功率”；行数最多的测量量：（空）（1 行）",
                "powerscreen: 1 列中沒有任何一列的量測項目是「有功功率」；列數最多的量測項目：（空）（1 列）"},
               cut})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        place(c.bytes);
        expect_report(run(), c.out, c.err);
    }
}

TEST_F(EndToEnd, HintsAtCopiesDownloadsAndShortcuts)
{
    const std::string folder = shown_in_account("Desktop");
    const Said not_found = alike(shown_prefix() + reason(Reason::file_not_found));
    const auto copy = [&](const std::string &name) -> Said {
        const std::string path = shown_in_account("Desktop/" + name);
        return {"hint: found " + path + ", a second download or a copy: rename it to s1.csv",
                "提示：找到了 " + path + "（再次下载或复制所得的文件），请把它重命名为 s1.csv",
                "提示：找到了 " + path + "（再次下載或複製所得的檔案），請將它重新命名為 s1.csv"};
    };
    const auto moved = [&](const std::string &name) -> Said {
        const std::string path = shown_in_account(name);
        return {"hint: found " + path + ": move it to " + folder, "提示：找到了 " + path + "，请把它移动到 " + folder,
                "提示：找到了 " + path + "，請將它移到 " + folder};
    };
    // This hint takes the place of the one to rename: s1 (1).csv in UTF-16 would still not be CSV
    // under a new name, so the user is told to save it again, as s1.csv.
    const auto unicode = [&](const std::string &name) -> Said {
        const std::string path = shown_in_account("Desktop/" + name);
        return Said{"hint: found " + path + ", Unicode text (UTF-16): ",
                    "提示：找到了 " + path + "，它是 Unicode 文本（UTF-16）：",
                    "提示：找到了 " + path + "，它是 Unicode 文字（UTF-16）："} +
               resave + Said{", under the name s1.csv", "，文件名为 s1.csv", "，檔名為 s1.csv"};
    };
    const std::string shortcut = shown_in_account("Desktop/s1.csv.lnk");
    const std::string utf16 = "\xFF\xFE" + converted(sample_export, "GBK", "UTF-16LE");
    const struct {
        const char *what;
        // A hint drawn from the name needs no real content, so h or L will do; the UTF-16 cases
        // need the converted text, since their hint depends on the bytes.
        std::vector<std::pair<std::string, std::string>> files; // below the account folder, and their bytes
        std::string err;
    } cases[] = {
        {"a second download", {{"Desktop/s1 (1).csv", "h"}}, said({not_found, copy("s1 (1).csv")})},
        {"a second download without a blank", {{"Desktop/s1(2).csv", "h"}}, said({not_found, copy("s1(2).csv")})},
        {"a copy in a Simplified Chinese Windows",
         {{"Desktop/s1 - 副本.csv", "h"}},
         said({not_found, copy("s1 - 副本.csv")})},
        {"a copy in a Traditional Chinese Windows",
         {{"Desktop/s1 - 複製.csv", "h"}},
         said({not_found, copy("s1 - 複製.csv")})},
        {"a second copy in an English Windows",
         {{"Desktop/s1 - Copy (2).csv", "h"}},
         said({not_found, copy("s1 - Copy (2).csv")})},
        {"s1.txt in UTF-16", {{"Desktop/s1.txt", utf16}}, said({not_found, unicode("s1.txt")})},
        {"a second download in UTF-16", {{"Desktop/s1 (1).csv", utf16}}, said({not_found, unicode("s1 (1).csv")})},
        {"a shortcut",
         {{"Desktop/s1.csv.lnk", "L"}},
         said({not_found,
               {"hint: " + shortcut + " is a shortcut, not the export: copy the export itself to " + folder,
                "提示：" + shortcut + " 是快捷方式，不是导出文件本身：请把导出文件本身复制到 " + folder,
                "提示：" + shortcut + " 是捷徑，不是匯出檔案本身：請將匯出檔案本身複製到 " + folder}})},
        {"Downloads", {{"Downloads/s1.csv", "h"}}, said({not_found, moved("Downloads/s1.csv")})},
        {"a Desktop under its Chinese name", {{"桌面/s1.csv", "h"}}, said({not_found, moved("桌面/s1.csv")})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        place(std::nullopt);
        for (const auto &[file, bytes] : c.files)
            place_in_account(file, bytes);
        expect_failure(run(), c.err);
        // A file left by one case would bring its hint into the next, whose expected text names
        // its own files alone.
        clear_account();
    }
}

TEST_F(EndToEnd, HintsAtTheExportInTheUsersOwnDownloads)
{
    if (!under_wine())
        GTEST_SKIP() << "the Linux build asks no shell for the user's Downloads";
    place(std::nullopt);
    const fs::path own = own_folder("Downloads") / "s1.csv";
    // The stream is a temporary that closes at the end of this statement, so the export is written
    // out before run() starts the program.
    std::ofstream(own, std::ios::binary) << sample_export;
    const std::string folder = shown_in_account("Desktop");
    const std::string shown =
        "C:\\users\\" + own.parent_path().parent_path().filename().string() + "\\Downloads\\s1.csv";
    expect_failure(run(), said({alike(shown_prefix() + reason(Reason::file_not_found)),
                                {"hint: found " + shown + ": move it to " + folder,
                                 "提示：找到了 " + shown + "，请把它移动到 " + folder,
                                 "提示：找到了 " + shown + "，請將它移到 " + folder}}));
}

// An open that fails for another reason than a missing name gets none of
// the hints at a missing name.
TEST_F(EndToEnd, TellsADesktopThatIsAFile)
{
    place(std::nullopt);
    // The folder has to go first, since a file cannot be made under the name of a folder that
    // exists.
    fs::remove_all(input_.parent_path());
    place_in_account("Desktop", "x");
    const std::string folder = shown_in_account("Desktop");
    // Linux fails the path at the file; Windows as it fails a missing folder.
    const std::string why = !under_wine() ? "Not a directory" : reason(Reason::path_not_found);
    // shown_in_account("") ends in a separator, and the hint names the folder without it, so the
    // last character is cut off.
    const std::string account = shown_in_account(""), profile = account.substr(0, account.size() - 1);
    expect_failure(run(), said({alike(shown_prefix() + why),
                                {"hint: " + folder +
                                     " is a file, not a folder: rename or delete that file, and make a folder named "
                                     "Desktop in " +
                                     profile,
                                 "提示：" + folder + " 是文件，不是文件夹：请重命名或删除该文件，再在 " + profile +
                                     " 中新建名为 Desktop 的文件夹",
                                 "提示：" + folder + " 是檔案，不是資料夾：請重新命名或刪除該檔案，再在 " + profile +
                                     " 中建立名為 Desktop 的資料夾"}}));
}

TEST_F(EndToEnd, TellsALinkToItselfWithoutTheHintsOfAMissingName)
{
    if (under_wine())
        GTEST_SKIP() << "a link to itself at the path is a case of the Linux build";
    place(std::nullopt);
    // The link holds the bare file name, which is looked up in the link's own folder. It therefore
    // leads back to itself, and the open fails with ELOOP.
    fs::create_symlink(input_.filename(), input_);
    expect_failure(run(), said({alike(shown_prefix() + "Too many levels of symbolic links")}));
    fs::remove(input_);
}

TEST_F(EndToEnd, HintsToMakeTheDesktopInTheUsersOwnProfile)
{
    // The hint to make the folder is for the user whose profile it is. For others the same state
    // of the disk gives the hint that an administrator is needed, which
    // HintsThatOnlyAnAdministratorMakesAMissingFolder expects.
    if (env("POWERSCREEN_RUNS_AS_ZEMLOR").empty())
        GTEST_SKIP() << "runs where the Wine prefix's user is Zemlor (e2e_wine_zemlor)";
    place(std::nullopt);
    fs::remove_all(input_.parent_path());
    place_in_account("OneDrive/Desktop/s1.csv");
    const std::string folder = shown_in_account("Desktop"), account = shown_in_account("");
    const std::string onedrive = shown_in_account("OneDrive/Desktop/s1.csv");
    // The hints come in the order in which the user has to follow them: the export cannot be moved
    // from OneDrive into a folder that does not exist yet.
    expect_failure(run(), said({alike(shown_prefix() + reason(Reason::path_not_found)),
                                {"hint: the folder " + folder + " does not exist: make a folder named Desktop in " +
                                     account.substr(0, account.size() - 1),
                                 "提示：文件夹 " + folder + " 不存在，请在 " + account.substr(0, account.size() - 1) +
                                     " 中新建名为 Desktop 的文件夹",
                                 "提示：資料夾 " + folder + " 不存在，請在 " + account.substr(0, account.size() - 1) +
                                     " 中建立名為 Desktop 的資料夾"},
                                {"hint: found " + onedrive + " in OneDrive: move it to " + folder,
                                 "提示：在 OneDrive 中找到了 " + onedrive + "，请把它移动到 " + folder,
                                 "提示：在 OneDrive 中找到了 " + onedrive + "，請將它移到 " + folder}}));
}

} // namespace
