/*
 * Checks the report, the flags and the explaining note that a screening run gives for rows made up
 * in memory. Most tests hand their rows to screen_and_note, which fills the global sample table,
 * calls run_report on a scratch file and reads the bytes back. The tests of the buffer edge, of
 * bulk printing and of failed writes drive Report directly instead. The table and its count are
 * shared by the whole process, so each run through screen_and_note resets them first, and the
 * tests do not depend on their order.
 */
#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "bytes.hpp"
#include "generated_export.hpp"
#include "glibc_cases.hpp"
#include "line_ends.hpp"
#include "measurement/samples.hpp"
#include "platform/raw_output.hpp"
#include "same_text.hpp"
#include "screening/explain.hpp"
#include "screening/run.hpp"

namespace {

// The two fields of a sample row that these tests set; the others stay zero in the row built from
// it.
struct Input {
    double reading;
    std::string quantity;
};

// Everything written to a scratch file, which is then closed.
std::string read_back(std::FILE *file)
{
    // The position after the last write is the length of the file, so it must be taken before the
    // rewind. Whatever writes to the file has to be closed or flushed by then, or its last bytes
    // are missing here.
    std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    // EXPECT and not ASSERT: after a short read the file is still closed and the bytes are still
    // returned, so the caller's comparison fails as well and shows them.
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return bytes;
}

// What main's run on these rows, from an export that starts with start,
// writes: the report of the four passes, and the note on stderr after it,
// where Excel saves CSV in GBK when gbk_excel.
struct Screened {
    // The report's line ends are a bare LF on both targets, so that the wanted texts can be
    // written once.
    std::string report, note;
    std::vector<double> P_list;
    std::vector<std::int32_t> WT;
};

// The default start "h" is plain text without a mark, tab, semicolon or blank, so a note then
// depends on the rows alone. The default for gbk_excel is fixed rather than asked of the machine,
// so the advice in the note is the same wherever the tests run.
Screened screen_and_note(const std::vector<Input> &rows, std::string_view start = "h",
                         Language language = Language::english, bool gbk_excel = false)
{
    // Both are globals that outlive the call; without the reset, rows of an earlier case would be
    // screened again.
    sample_rows = SampleTable{};
    sample_count = 0;
    for (const Input &in : rows) {
        // The braces zero the whole row, and memcpy copies the name without a terminator, so a
        // name shorter than the field is followed by zeros. A name in a test must fit the field,
        // since nothing here cuts it.
        SampleRow row{};
        row.reading = in.reading;
        std::memcpy(row.quantity, in.quantity.data(), in.quantity.size());
        // slot gets the count from before the increment, so the first row goes to slot 0 and the
        // count ends at rows.size().
        sample_rows.slot(sample_count++) = row;
    }
    std::FILE *out = scratch_file();
    // The rows come from no file: of a load, the run takes only the start.
    const Run run = run_report(out, Load{true, {}, std::string(start), true}, language, gbk_excel);
    EXPECT_FALSE(run.write_error);
    // A reference into run, which lives until the return statement has copied the text into the
    // result.
    const std::string &note = run.empty_note;
    std::vector<double> readings(run.P_list.begin(), run.P_list.end());
    std::vector<std::int32_t> flags(run.WT.begin(), run.WT.end());
#ifdef _WIN32
    // The run writes CR LF on this target; the bytes are turned back to LF before they are
    // compared.
    return {from_crlf(read_back(out)), note, readings, flags};
#else
    return {read_back(out), note, readings, flags};
#endif
}

std::string screen(const std::vector<Input> &rows) { return screen_and_note(rows).report; }

const std::string P = gbk_active_power;
// Its sign bit is clear, so -nan below is the same value with the sign set, and the two are
// printed differently.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A report holds the selected readings first, one a line, then one flag a line in the same order,
// each followed by a blank. With 185.5, 200 and 190 as active power between rows of other
// quantities, three readings are printed and then the flags 0, 1 and 0.
TEST(Screening, SelectsActivePowerAndFlagsAboveTheThreshold)
{
    // The flag compares the whole double, not the printed text: 190.0000000000001 prints as
    // 190.000000 and still gets flag 1, while 190 itself gets 0. NaN gets 0, since a comparison
    // with it is false. A quantity has to match as a whole: half of the name, or the name with a
    // byte before or after it, selects nothing.
    const struct {
        const char *what;
        std::vector<Input> rows;
        std::string report;
    } cases[] = {
        {"mixed quantities",
         {{185.5, P}, {300, gbk_reactive_power}, {200, P}, {220, gbk_voltage}, {190, P}},
         "185.500000\n200.000000\n190.000000\n0 \n1 \n0 \n"},
        {"threshold is strict",
         {{190, P}, {190.000001, P}, {0, P}, {-250, P}, {190.0000000000001, P}},
         "190.000000\n190.000001\n0.000000\n-250.000000\n190.000000\n0 \n1 \n0 \n0 \n1 \n"},
        {"inf and nan", {{HUGE_VAL, P}, {-HUGE_VAL, P}, {nan, P}, {-nan, P}}, "inf\n-inf\nnan\n-nan\n1 \n0 \n0 \n0 \n"},
        {"other texts never match",
         {{200, utf8_active_power}, {200, P.substr(0, 4)}, {200, P + "x"}, {200, ""}, {200, "x" + P}},
         ""},
        {"nothing at all", {}, ""},
    };
    // Each case is a run of its own; the hexdump shows the bytes of a report that differs, line
    // ends included.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string got = screen(c.rows);
        EXPECT_EQ(got, c.report) << hexdump(got);
    }
}

// A note in each language, at the place of the language in Language.
class Noted {
public:
    // The constraint asks for exactly one text a language. Without it a missing text would quietly
    // become an empty string in the array; with it, a new language in the enum stops each Noted
    // here from compiling until its text is added. It also keeps this template from taking a
    // single Noted, which has to go to the copy constructor.
    template <typename... Texts>
    requires(sizeof...(Texts) == static_cast<std::size_t>(Language::count)) Noted(Texts &&...texts)
        : texts_{std::string(std::forward<Texts>(texts))...}
    {
    }
    // The value of the enumerator is the index, so the texts must be given in the order of
    // Language, and count itself is no valid argument.
    const std::string &in(Language language) const { return texts_[static_cast<std::size_t>(language)]; }

private:
    std::array<std::string, static_cast<std::size_t>(Language::count)> texts_;
};

// Each case gives the start of an export and its rows, and names the one note that must come out
// in each language. Cases that show two causes at once fix which cause wins: UTF-8 names before
// Big5 names, Big5 names before names of ?, those before the UTF-8 mark, the mark before tabs,
// tabs before semicolons, and quotes before a blank. A change to the order of the checks shows up
// here.
TEST(Screening, SaysWhyAReportIsEmpty)
{
    // The advice for an Excel that does not save in GBK, which is what screen_and_note assumes by
    // default.
    const Noted new_export = {
        "take a new export from the meter software (Excel on this Windows would save the Chinese names as ?)",
        "请从电表软件重新导出（在此 Windows 上，Excel 会把中文名称保存为“?”）",
        "請從電表軟體重新匯出（在此 Windows 上，Excel 無法以電表軟體使用的 GBK 儲存中文名稱）"};
    // Joins finding and advice language by language and adds nothing between them, so each finding
    // has to end in its own separator, such as a semicolon and a blank in English.
    const auto with_advice = [&](const Noted &note) -> Noted {
        return {note.in(Language::english) + new_export.in(Language::english),
                note.in(Language::simplified_chinese) + new_export.in(Language::simplified_chinese),
                note.in(Language::traditional_chinese) + new_export.in(Language::traditional_chinese)};
    };
    const auto utf8_note = [&](std::size_t rows) {
        const std::string n = std::to_string(rows);
        return with_advice({"the export was saved again as \"CSV UTF-8\": its " + n +
                                " active-power rows are in UTF-8, not in the GBK of the meter software, and are not "
                                "read; ",
                            "导出文件已另存为“CSV UTF-8(逗号分隔)”：其中 " + n +
                                " 行的“有功功率”是 UTF-8 编码，而不是电表软件使用的 GBK 编码，无法读取。",
                            "匯出檔案已另存為「CSV UTF-8 (逗號分隔)」：其中 " + n +
                                " 列的「有功功率」是 UTF-8 編碼，而不是電表軟體使用的 GBK 編碼，無法讀取。"});
    };
    const Noted utf16 = with_advice(
        {"the export is Unicode text (UTF-16), not CSV: ", "导出文件是 Unicode 文本（UTF-16），不是 CSV 文件：",
         "匯出檔案是 Unicode 文字（UTF-16），不是 CSV 檔案："});
    const Noted workbook =
        with_advice({"the export is an Excel workbook, not CSV: ", "导出文件是 Excel 工作簿，不是 CSV 文件：",
                     "匯出檔案是 Excel 活頁簿，不是 CSV 檔案："});
    const Noted no_rows = {"the export holds no rows", "导出文件中没有数据行", "匯出檔案中沒有資料列"};
    const std::string U = utf8_active_power, V = gbk_voltage, I = gbk_current;
    // Enough rows to go past two segments of the table, so the count in the note is right only if
    // the rows of the later segments are counted too.
    const std::vector<Input> past_segments(generated::past_two_segments, {200, U});
    const auto blanks = [](const std::string &line) -> Noted {
        return {"line " + line +
                    " has an item with a blank (as in \"Active Power\"), which ends its row there, so that rows have "
                    "fewer than 5 items",
                "第 " + line + " 行中有一项含有空格（如“Active Power”），该行在空格处被截断，因此有些行不足 5 项",
                "第 " + line + " 行中有一項含有空格（如「Active Power」），該列在空格處被截斷，因此有些列不足 5 項"};
    };
    // The lists of names come ready-made for each language, because the Chinese ones put a unit
    // after the count and use other commas and brackets.
    const auto none = [](const std::string &rows, const std::string &names, const std::string &chinese_names,
                         const std::string &traditional_names) -> Noted {
        return {"none of the " + rows +
                    " rows is active power (written in Chinese as 有功功率); the most common quantities: " + names,
                rows + " 行中没有任何一行的测量量是“有功功率”；行数最多的测量量：" + chinese_names,
                rows + " 列中沒有任何一列的量測項目是「有功功率」；列數最多的量測項目：" + traditional_names};
    };
    // Does not go through with_advice: its advice stays the same where Excel saves in GBK, as the
    // last case of the next test shows.
    const Noted lost = {
        "the names of the quantities are only ?: the export was saved in a code page without Chinese characters; take "
        "a new export from the meter software",
        "测量量的名称只剩下“?”：导出文件保存时使用的编码不支持中文。请从电表软件重新导出",
        "量測項目的名稱只剩下「?」：匯出檔案儲存時使用的字碼頁不支援中文。請從電表軟體重新匯出"};
    const Noted tabs =
        with_advice({"the items are separated by tabs, not commas: ", "各项之间用制表符分隔，而不是逗号：",
                     "各項之間以 Tab 字元分隔，而不是逗號："});
    const Noted semicolons =
        with_advice({"the items are separated by semicolons, not commas: ", "各项之间用分号分隔，而不是逗号：",
                     "各項之間以分號分隔，而不是逗號："});
    const Noted utf8_mark =
        with_advice({"the export was saved again as \"CSV UTF-8\", which is not the GBK of the meter software; ",
                     "导出文件已另存为“CSV UTF-8(逗号分隔)”，其编码不是电表软件使用的 GBK。",
                     "匯出檔案已另存為「CSV UTF-8 (逗號分隔)」，其編碼不是電表軟體使用的 GBK。"});
    // The second byte of 功 in Big5 is 0x5C, a backslash in ASCII, so the name holds bytes that
    // byte-wise code could take for an escape or a path.
    const std::string B = "\xA6\xB3\xA5\x5C\xA5\x5C\xB2\x76"; // 有功功率 in Big5
    const Noted big5 = {
        "the export was saved again in Big5, as \"CSV (Comma delimited)\" of a Traditional Chinese Windows: its 2 "
        "active-power rows are in Big5, not in the GBK of the meter software, and are not read; take a new export from "
        "the meter software",
        "导出文件已在繁体中文版 Windows 上另存为 Big5 编码：其中 2 行的“有功功率”是 Big5 编码，而不是电表软件使用的 "
        "GBK 编码，无法读取。请从电表软件重新导出",
        "匯出檔案已在繁體中文版 Windows 上另存為 Big5 編碼：其中 2 列的「有功功率」是 Big5 編碼，而不是電表軟體使用的 "
        "GBK 編碼，無法讀取。請從電表軟體重新匯出"};
    const Noted quoted_note = with_advice({"the items are in double quotes: 1 rows name active power in quotes; ",
                                           "各项带有双引号：有 1 行的测量量是带双引号的“有功功率”。",
                                           "各項帶有雙引號：有 1 列的量測項目是帶雙引號的「有功功率」。"});
    const std::string quoted = "\"" + P + "\"";
    const struct {
        const char *what;
        // Where a start holds zero bytes it is built with an explicit length, because a
        // std::string made from a bare literal ends at the first zero.
        std::string start;
        // Set apart from start and not parsed from it, so a case must keep the two in step by
        // hand. For "Active Power" on the third line, the rows hold "Active" and then a row with
        // no quantity, as a split at the blank leaves them.
        std::vector<Input> rows;
        Noted note;
    } cases[] = {
        {"a row selected", "h", {{200, U}, {150, P}, {200, V}}, {"", "", ""}},
        {"no rows", "h", {}, no_rows},
        {"no bytes",
         "",
         {},
         {"the export is empty: the file has 0 bytes", "导出文件是空的（0 字节）", "匯出檔案是空的（0 位元組）"}},
        {"an .xlsx workbook", std::string("PK\x03\x04\x14\x00\x06\x00", 8), {{0, ""}, {0, V}}, workbook},
        {"an .xls workbook", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", {}, workbook},
        {"UTF-16, its mark alone", "\xFF\xFE", {}, utf16},
        {"UTF-16 of two characters", std::string("h\0i\0", 4), {}, utf16},
        {"UTF-16 big-endian past the probe", std::string("\0h\0i\0m\0e\0\xFF", 10), {{0, ""}}, utf16},
        {"one character and a zero", std::string("h\0", 2), {}, no_rows},
        {"zero bytes alone", std::string(8, '\0'), {}, no_rows},
        {"UTF-8 rows", "h", {{185.5, U}, {300, gbk_reactive_power}, {200, U}}, utf8_note(2)},
        {"UTF-8 rows past the table's segments", "h", past_segments, utf8_note(generated::past_two_segments)},
        {"a blank in the header", "h 1\r\n", {{1, ""}, {1, V}}, blanks("1")},
        {"a blank in a row, lines of CR LF",
         "h\r\nd t,1,V,A," + V + "\r\nd t,1,kW,A,Active Power\r\n",
         {{1, V}, {1, "Active"}, {1, ""}},
         blanks("3")},
        {"a blank in a row, lines of a CR alone",
         "h\rd t,1,V,A," + V + "\rd t,1,kW,A,Active Power\r",
         {{1, V}, {1, "Active"}, {1, ""}},
         blanks("3")},
        {"lines of more tokens, but no row short",
         "h\r\nd t,1,V,A," + V + " d t,1,V,A," + V + "\r\n",
         {{1, V}, {1, V}},
         none("2", "电压 (2)", "电压（2 行）", "电压（2 列）")},
        {"Big5 rows", "h", {{200, B}, {230, V}, {201, B}}, big5},
        {"UTF-8 rows before Big5 rows", "h", {{200, B}, {185.5, U}, {200, U}}, utf8_note(2)},
        {"Big5 rows before names of ?", "h", {{1, "??"}, {200, B}, {201, B}}, big5},
        {"names of ? before the mark of UTF-8", "\xEF\xBB\xBFh", {{1, "??"}, {1, "P"}}, lost},
        {"names of ? among others", "h", {{1, V}, {1, "????"}, {1, "P"}}, lost},
        {"the mark of UTF-8 before tabs", "\xEF\xBB\xBFh\td\tt,1", {{1, ""}}, utf8_mark},
        {"tabs, no row of five items", "h\r\nd\tt,1,V\r\n", {{1, ""}}, tabs},
        {"a tab, but rows of five items",
         "h\r\nd\tt,1,V,A," + V + "\r\n",
         {{1, V}, {1, ""}},
         none("2", "电压 (1), (empty) (1)", "电压（1 行）、（空）（1 行）", "电压（1 列）、（空）（1 列）")},
        {"tabs before semicolons", "h;x\r\nd\tt;1\r\n", {{1, ""}}, tabs},
        {"semicolons, no row of five items", "h;x\r\nd t;1;V;A;" + V + "\r\n", {{1, ""}}, semicolons},
        {"a semicolon, but rows of five items",
         "h;x\r\nd t,1,V,A," + V + "\r\n",
         {{1, V}},
         none("1", "电压 (1)", "电压（1 行）", "电压（1 列）")},
        {"a name that opens a quote and never closes it",
         "h",
         {{1, "\"" + P + "x"}, {1, "\"" + P}},
         none("2", "\"有功功率x (1), \"有功功率 (1)", "\"有功功率x（1 行）、\"有功功率（1 行）",
              "\"有功功率x（1 列）、\"有功功率（1 列）")},
        {"quotes before a blank", "h 1\r\n", {{1, quoted}, {1, ""}}, quoted_note},
        {"a blank only in a line that the start cuts",
         "h\r\nd t,1,V,A," + V + "\r\nd t,1,V,A,A ",
         {{1, ""}, {1, V}},
         none("2", "(empty) (1), 电压 (1)", "（空）（1 行）、电压（1 行）", "（空）（1 列）、电压（1 列）")},
        {"other names, the first of equals first",
         "h",
         {{1, "P"}, {1, V}, {1, I}, {1, V}, {1, "\xD7\xDC" + P}, {1, I}, {1, "P"}, {1, V}},
         none("8", "电压 (3), P (2), 电流 (2)", "电压（3 行）、P（2 行）、电流（2 行）",
              "电压（3 列）、P（2 列）、电流（2 列）")},
        {"names that are not GBK text, and none",
         "h",
         {{1, ""}, {1, "k\x80\xB5\x01\xFF"}, {1, ""}, {1, P.substr(0, 3)}},
         none("4", "(empty) (2), k\\x80\\xB5\\x01\\xFF (1), 有\\xB9 (1)",
              "（空）（2 行）、k\\x80\\xB5\\x01\\xFF（1 行）、有\\xB9（1 行）",
              "（空）（2 列）、k\\x80\\xB5\\x01\\xFF（1 列）、有\\xB9（1 列）")},
    };
    for (const auto &c : cases)
        for (std::size_t i = 0; i < static_cast<std::size_t>(Language::count); ++i) {
            // The index serves both as the enumerator and as the place of the wanted text in
            // Noted.
            const auto language = static_cast<Language>(i);
            SCOPED_TRACE(std::string(c.what) + ", language " + std::to_string(i));
            EXPECT_EQ(screen_and_note(c.rows, c.start, language).note, c.note.in(language));
        }
}

// The same workbook gets different advice depending on gbk_excel: saving it as CSV in Excel helps
// only where that writes GBK, and otherwise a new export is the way.
TEST(Screening, AdvisesASaveAsOnlyWhereExcelSavesGbk)
{
    const struct {
        const char *what;
        std::string start;
        std::vector<Input> rows;
        // Passed to the run as an argument, so both answers are tested on any machine.
        bool gbk_excel;
        std::string english;
    } cases[] = {
        {"a workbook, GBK",
         "PK\x03\x04",
         {},
         true,
         "the export is an Excel workbook, not CSV: open it in Excel and save it as \"CSV (Comma delimited)\""},
        {"a workbook, another code page",
         "PK\x03\x04",
         {},
         false,
         "the export is an Excel workbook, not CSV: take a new export from the meter software (Excel on this "
         "Windows would save the Chinese names as ?)"},
        {"UTF-8, GBK",
         "\xEF\xBB\xBFh",
         {{1, "\xC3\x93"}},
         true,
         "the export was saved again as \"CSV UTF-8\", which is not the GBK of the meter software; take a new "
         "export from the meter software, or save it as \"CSV (Comma delimited)\" in a Chinese Excel"},
        {"names of ?, GBK",
         "h",
         {{1, "????"}, {1, "??"}},
         true,
         "the names of the quantities are only ?: the export was saved in a code page without Chinese characters; "
         "take a new export from the meter software"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(screen_and_note(c.rows, c.start, Language::english, c.gbk_excel).note, c.english);
    }
}

TEST(Screening, PrintsReadingsAsGlibcPrintfDoes)
{
    for (const GlibcCase &c : glibc_cases) {
        // The table keeps the bits of each double, so NaNs, their signs and the last binary digit
        // reach the report without passing through a decimal parser.
        const double value = std::bit_cast<double>(c.bits);
        SCOPED_TRACE(c.printed);
        // The wanted flag is worked out from the value and not from its printed text, which may be
        // rounded to 190.000000.
        EXPECT_EQ(screen({{value, P}}), std::string(c.printed) + "\n" + (value > 190 ? "1 \n" : "0 \n"));
    }
}

// The same generator gives the rows and the wanted report, so a row lost, doubled or moved where
// one segment ends and the next begins makes the texts differ.
TEST(Screening, KeepsEveryActivePowerRowPastTheTablesSegments)
{
    std::vector<Input> rows;
    for (std::size_t i = 0; i < generated::past_two_segments; ++i)
        rows.push_back({generated::reading(i), generated::quantity(i)});
    EXPECT_TRUE(same_text(screen(rows), generated::report(generated::past_two_segments)));
}

// The glibc case with the longest line of those that pass, or with a line
// of this length.
const GlibcCase &glibc_line(const std::function<bool(const GlibcCase &)> &passes)
{
    const GlibcCase *found = nullptr;
    // The comparison is strict, so of several lines of equal length the first in the table is
    // kept.
    for (const GlibcCase &c : glibc_cases)
        if (passes(c) && (found == nullptr || std::strlen(c.printed) > std::strlen(found->printed)))
            found = &c;
    // Stops the test with a message when no case passes, before the null pointer would be
    // dereferenced below.
    if (found == nullptr)
        throw std::logic_error("no such line in the glibc table");
    return *found;
}

// Lines that pass all have the same length, so this returns the first of them; it throws if the
// table has none of that length.
const GlibcCase &glibc_line(std::size_t length)
{
    return glibc_line([&](const GlibcCase &c) { return std::strlen(c.printed) == length; });
}

TEST(Screening, KeepsTheLongestLinesWholeAtTheBufferEdge)
{
    const GlibcCase &longest = glibc_line([](const GlibcCase &) { return true; });
    const GlibcCase &longest_positive = glibc_line([](const GlibcCase &c) { return c.printed[0] != '-'; });
    // Below 10^9 in magnitude a line has at most 17 bytes.
    const GlibcCase &longest_below_1e9 =
        glibc_line([](const GlibcCase &c) { return std::fabs(std::bit_cast<double>(c.bits)) < 1e9; });
    // A flag line is the digit, a blank and the line end. With a line end of one byte that is 3
    // bytes, with CR LF 4.
    const std::size_t flag_line = 2 + line_end.size(),
                      long_line = std::strlen(longest_positive.printed) + line_end.size();
    // The shortest reading line is a single digit, the point and six decimals, 8 bytes before the
    // line end.
    const std::size_t shortest_reading = 8 + line_end.size(), longest_reading = 17 + line_end.size();

    std::FILE *out = scratch_file();
    std::string wanted;
    // Writes one reading to the report and its known text to wanted, so that the two grow in step.
    const auto reading = [&](Report &report, const GlibcCase &c) {
        report.readings(std::array{std::bit_cast<double>(c.bits)});
        wanted += std::string(c.printed) + std::string(line_end);
    };
    // For each room left in the buffer, a new report fills it up to that
    // room, long lines last, then writes the longest lines.
    for (std::size_t room = 0; room < std::strlen(longest.printed) + 32; ++room) {
        SCOPED_TRACE("room " + std::to_string(room));
        Report report(out);
        // The room runs from 0 to 31 bytes more than the text of the longest line, so that line
        // meets both a buffer too full for it and one with bytes to spare.
        const std::size_t fill = Report::buffer_size - room;
        // The shortest reading is set aside first, so the rest is never too small to be filled by
        // a line.
        const std::size_t long_lines = (fill - shortest_reading) / long_line;
        std::size_t rest = fill - long_lines * long_line;
        // Flag lines shrink the rest until a single reading line can fill it exactly. With a line
        // end of one byte the limit is 18: a rest of 20 becomes 17 after one flag line, and a
        // reading of 16 characters ends the fill. A step is at most 4 bytes, so the rest cannot
        // fall below the shortest reading.
        for (; rest > longest_reading; rest -= flag_line) {
            report.flags(std::array<std::int32_t, 1>{0});
            wanted += "0 " + std::string(line_end);
        }
        reading(report, glibc_line(rest - line_end.size()));
        for (std::size_t i = 0; i < long_lines; ++i)
            reading(report, longest_positive);
        // This line meets the edge; those after it differ in length and kind and must follow it
        // whole and in order.
        reading(report, longest);
        reading(report, longest_positive);
        reading(report, longest_below_1e9);
        report.flags(std::array<std::int32_t, 1>{1});
        wanted += "1 " + std::string(line_end);
        // All rooms write to the same file, so each report must be closed before the next one
        // starts. Closing it leaves the file open, and wanted gathers the text of all rooms.
        ASSERT_FALSE(report.close());
    }
    EXPECT_TRUE(same_text(read_back(out), wanted));
}

// glibc's own printf, on values too many to keep as data.
TEST(Screening, PrintsGeneratedReadingsAsPrintfDoes)
{
#ifdef _WIN32
    GTEST_SKIP() << "the reference is glibc's printf; the replay covers the Windows build";
#endif
    // A fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 random(7);
    std::vector<double> values;
    for (int n = 0; n < 100000; ++n) {
        // k stays below 2e15, so k / 1e6 reaches nearly 2e9 and falls on both sides of 1e9.
        const auto k = static_cast<std::int64_t>(random() % 2000000000000000);
        // Random bits make doubles of any magnitude, infinities and NaNs among them.
        std::uint64_t bits = random();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        // The divisions by 128 and 1048576 are exact in binary, and the first gives true ties:
        // 1/128 is 0.0078125, halfway between two values of six decimals, which glibc rounds to
        // the even 0.007812. The values just under 1e9 sit where rounding or one more digit
        // lengthens the whole part.
        values.insert(values.end(), {static_cast<double>(k % 100000) / 100, static_cast<double>(k) / 1e6,
                                     -static_cast<double>(k) / 1e7, static_cast<double>(k % 4096) / 128,
                                     static_cast<double>(k) / 1048576, 1e9 - static_cast<double>(k % 1000) / 1e6, any});
    }
    // Every six decimals, after whole parts of each length.
    for (const double whole : {0.0, 7.0, 42.0, 195.0, 1234.0, 999999999.0})
        for (int millionths = 0; millionths < 1000000; ++millionths)
            values.push_back(whole + millionths / 1e6);
    std::FILE *out = scratch_file();
    Report report(out);
    std::string expected;
    // One call takes all the values, where the test of the buffer edge passes them singly.
    report.readings(values);
    for (const double value : values)
        expected += lf(value) + "\n";
    ASSERT_FALSE(report.close());
    EXPECT_TRUE(same_text(read_back(out), expected));
}

TEST(Screening, TellsAFailedWrite)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no /dev/full";
#endif
    // Linux opens this device normally and fails each write to it with ENOSPC.
    std::FILE *full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    Report report(full);
    // Over a megabyte of lines, and nothing is looked at in between: the failure has to be kept
    // until close tells it.
    for (int i = 0; i < 100000; ++i)
        report.readings(std::array{double(i)});
    EXPECT_EQ(report.close().number, ENOSPC);
    std::fclose(full);
}

} // namespace
