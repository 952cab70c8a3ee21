/*
 * Holds what the program says to its user, in each language, and builds a finished message from
 * it. The texts stand in a constant table that is indexed by message and then by language, so a
 * lookup is two index steps and no search. Two checks run while compiling and stop the build when
 * an entry is out of place or a text is empty. At run time say() picks a text and puts the
 * caller's arguments in place of its numbered marks such as {0}, and program_line() puts the
 * program's prefix before a finished text. No call changes the table, so the functions can be
 * called in any order.
 */
#include "messages.hpp"

#include <array>
#include <cstddef>

namespace {

// A message's text in each language, at the place of the language in
// Language.
struct Texts {
    // Read only by keys_in_place() while compiling: say() goes by the place of the entry and
    // doesn't look at the key. The texts beside it have no such key, so their order must be kept
    // by hand to the order of Language.
    Message key;
    std::array<std::string_view, static_cast<std::size_t>(Language::count)> text;
};

// Each text at the place of its key in Message. The Chinese is in the
// words of a Chinese Windows' Explorer and Excel, Simplified of the PRC's
// and Traditional of Taiwan's; the active-power name comes in as an
// argument, from its GBK bytes.
constexpr std::array<Texts, static_cast<std::size_t>(Message::count)> table = {{
    {Message::write_error, {"write error: {0}", "无法输出报告：{0}", "無法輸出報告：{0}"}},
    {Message::out_of_memory, {"out of memory", "内存不足", "記憶體不足"}},
    {Message::hint_no_folder,
     {"the folder {0} does not exist, and only an administrator can make it: README.txt says how",
      "文件夹 {0} 不存在，只有管理员才能新建它，方法见 README.zh-CN.txt",
      "資料夾 {0} 不存在，只有系統管理員才能建立它，方法請見 README.zh-TW.txt"}},
    {Message::hint_other_name,
     {"found {0}: rename it to {1} (to see the extensions in Explorer, tick View > File name extensions)",
      "找到了 {0}，请把它重命名为 {1}（要在资源管理器中看到扩展名，请勾选“查看”>“文件扩展名”）",
      "找到了 {0}，請將它重新命名為 {1}（若要在檔案總管中看到副檔名，請勾選「檢視」>「副檔名」）"}},
    {Message::hint_workbook_file,
     {"found the Excel workbook {0}: {2}, under the name {1}", "找到了 Excel 工作簿 {0}，{2}，文件名为 {1}",
      "找到了 Excel 活頁簿 {0}，{2}，檔名為 {1}"}},
    {Message::hint_onedrive,
     {"found {0} in OneDrive: move it to {1}", "在 OneDrive 中找到了 {0}，请把它移动到 {1}",
      "在 OneDrive 中找到了 {0}，請將它移到 {1}"}},
    {Message::hint_own_desktop,
     {"found {0} on your own Desktop: move it to {1}", "在当前用户的桌面上找到了 {0}，请把它移动到 {1}",
      "在目前使用者的桌面上找到了 {0}，請將它移到 {1}"}},
    {Message::hint_held_elsewhere,
     {"another program holds the export open without letting others read it; the meter software may still be "
      "writing it: close that program, or wait until the export is written, and run powerscreen again",
      "另一个程序打开了导出文件，且不允许其他程序读取；电表软件可能仍在写入该文件。"
      "请关闭该程序，或等导出文件写完，然后重新运行 powerscreen",
      "另一個程式開啟了匯出檔案，且不允許其他程式讀取；電表軟體可能仍在寫入該檔案。請關閉該程式，或等匯出檔案寫完，然後"
      "重新執行 powerscreen"}},
    {Message::summary,
     {"{0} active-power readings, {1} above {2} (flag 1)", "{0} 条{3}读数，其中 {1} 条大于 {2}（标记为 1）",
      "{0} 筆{3}讀數，其中 {1} 筆大於 {2}（標記為 1）"}},
    {Message::summary_of_one,
     {"1 active-power reading, {1} above {2} (flag 1)", "1 条{3}读数，其中 {1} 条大于 {2}（标记为 1）",
      "1 筆{3}讀數，其中 {1} 筆大於 {2}（標記為 1）"}},
    {Message::summary_separator, {"; ", "，", "，"}},
    {Message::highest, {"the highest is {0}", "最大值 {0}", "最大值 {0}"}},
    {Message::highest_at,
     {"the highest is {0}, on line {1} ({2})", "最大值 {0}，在第 {1} 行（{2}）", "最大值 {0}，在第 {1} 行（{2}）"}},
    {Message::only_reading, {"it is {0}", "读数为 {0}", "讀數為 {0}"}},
    {Message::only_reading_at,
     {"it is {0}, on line {1} ({2})", "读数为 {0}，在第 {1} 行（{2}）", "讀數為 {0}，在第 {1} 行（{2}）"}},
    {Message::above_places,
     {"the first above {0} is on line {1} ({2}), the last on line {3} ({4})",
      "第一条大于 {0} 的读数在第 {1} 行（{2}），最后一条在第 {3} 行（{4}）",
      "第一筆大於 {0} 的讀數在第 {1} 行（{2}），最後一筆在第 {3} 行（{4}）"}},
    {Message::not_numbers,
     {"{0} readings are not numbers and count as 0", "{0} 条读数不是数字，按 0 处理", "{0} 筆讀數不是數字，視為 0"}},
    {Message::not_numbers_at,
     {"{0} readings are not numbers and count as 0 (the first is on line {1}: \"{2}\")",
      "{0} 条读数不是数字，按 0 处理（第一条在第 {1} 行：“{2}”）",
      "{0} 筆讀數不是數字，視為 0（第一筆在第 {1} 行：「{2}」）"}},
    {Message::one_not_number,
     {"1 reading is not a number and counts as 0", "1 条读数不是数字，按 0 处理", "1 筆讀數不是數字，視為 0"}},
    {Message::one_not_number_at,
     {"1 reading is not a number and counts as 0 (on line {1}: \"{2}\")",
      "1 条读数不是数字，按 0 处理（在第 {1} 行：“{2}”）", "1 筆讀數不是數字，視為 0（在第 {1} 行：「{2}」）"}},
    {Message::shown_as_threshold,
     {"{0} readings shown as {1} are above {2} and flagged 1: a flag compares the whole reading, not the 6 decimals "
      "printed",
      "{0} 条显示为 {1} 的读数大于 {2}，标记为 1：标记比较的是完整的读数，而不是显示出来的 6 位小数",
      "{0} 筆顯示為 {1} 的讀數大於 {2}，標記為 1：標記比較的是完整的讀數，而不是顯示出來的 6 位小數"}},
    {Message::one_shown_as_threshold,
     {"1 reading shown as {1} is above {2} and flagged 1: a flag compares the whole reading, not the 6 decimals "
      "printed",
      "1 条显示为 {1} 的读数大于 {2}，标记为 1：标记比较的是完整的读数，而不是显示出来的 6 位小数",
      "1 筆顯示為 {1} 的讀數大於 {2}，標記為 1：標記比較的是完整的讀數，而不是顯示出來的 6 位小數"}},
    {Message::report_too_long,
     {"the report has {0} lines, and the window keeps only {1}: {2} keeps all of it",
      "报告有 {0} 行，而窗口只能保留 {1} 行：{2} 可以保存完整的报告",
      "報告有 {0} 行，而視窗只能保留 {1} 行：{2} 可以儲存完整的報告"}},
    {Message::long_report,
     {"the window kept only the last {0} of the report's {1} lines: {2} keeps all of it",
      "窗口只保留了报告 {1} 行中的最后 {0} 行：{2} 可以保存完整的报告",
      "視窗只保留了報告 {1} 行中的最後 {0} 行：{2} 可以儲存完整的報告"}},
    {Message::press_enter, {"Press Enter to exit.", "按回车键退出。", "按 Enter 鍵結束。"}},
    {Message::no_rows, {"the export holds no rows", "导出文件中没有数据行", "匯出檔案中沒有資料列"}},
    {Message::workbook,
     {"the export is an Excel workbook, not CSV: {0}", "导出文件是 Excel 工作簿，不是 CSV 文件：{0}",
      "匯出檔案是 Excel 活頁簿，不是 CSV 檔案：{0}"}},
    {Message::utf8_export,
     {"the export was saved again as \"CSV UTF-8\": its {0} active-power rows are in UTF-8, not in the GBK of the "
      "meter software, and are not read; {2}",
      "导出文件已另存为“CSV UTF-8(逗号分隔)”：其中 {0} 行的“{1}”是 UTF-8 编码，而不是电表软件使用的 GBK 编码，"
      "无法读取。{2}",
      "匯出檔案已另存為「CSV UTF-8 (逗號分隔)」：其中 {0} 列的「{1}」是 UTF-8 編碼，而不是電表軟體使用的 GBK "
      "編碼，無法讀取。{2}"}},
    {Message::big5_export,
     {"the export was saved again in Big5, as \"CSV (Comma delimited)\" of a Traditional Chinese Windows: its {0} "
      "active-power rows are in Big5, not in the GBK of the meter software, and are not read; take a new export from "
      "the meter software",
      "导出文件已在繁体中文版 Windows 上另存为 Big5 编码：其中 {0} 行的“{1}”是 Big5 编码，而不是电表软件使用的 GBK "
      "编码，"
      "无法读取。请从电表软件重新导出",
      "匯出檔案已在繁體中文版 Windows 上另存為 Big5 編碼：其中 {0} 列的「{1}」是 Big5 編碼，而不是電表軟體使用的 GBK "
      "編碼，無法讀取。請從電表軟體重新匯出"}},
    {Message::no_active_power,
     {"none of the {0} rows is active power (written in Chinese as {1}); the most common quantities: {2}",
      "{0} 行中没有任何一行的测量量是“{1}”；行数最多的测量量：{2}",
      "{0} 列中沒有任何一列的量測項目是「{1}」；列數最多的量測項目：{2}"}},
    {Message::name_count, {"{0} ({1})", "{0}（{1} 行）", "{0}（{1} 列）"}},
    {Message::name_separator, {", ", "、", "、"}},
    {Message::empty_name, {"(empty)", "（空）", "（空）"}},
    {Message::empty_file,
     {"the export is empty: the file has 0 bytes", "导出文件是空的（0 字节）", "匯出檔案是空的（0 位元組）"}},
    {Message::utf16_export,
     {"the export is Unicode text (UTF-16), not CSV: {0}", "导出文件是 Unicode 文本（UTF-16），不是 CSV 文件：{0}",
      "匯出檔案是 Unicode 文字（UTF-16），不是 CSV 檔案：{0}"}},
    {Message::utf8_marked_export,
     {"the export was saved again as \"CSV UTF-8\", which is not the GBK of the meter software; {0}",
      "导出文件已另存为“CSV UTF-8(逗号分隔)”，其编码不是电表软件使用的 GBK。{0}",
      "匯出檔案已另存為「CSV UTF-8 (逗號分隔)」，其編碼不是電表軟體使用的 GBK。{0}"}},
    {Message::lost_names,
     {"the names of the quantities are only ?: the export was saved in a code page without Chinese characters; take "
      "a new export from the meter software",
      "测量量的名称只剩下“?”：导出文件保存时使用的编码不支持中文。请从电表软件重新导出",
      "量測項目的名稱只剩下「?」：匯出檔案儲存時使用的字碼頁不支援中文。請從電表軟體重新匯出"}},
    {Message::tabbed_export,
     {"the items are separated by tabs, not commas: {0}", "各项之间用制表符分隔，而不是逗号：{0}",
      "各項之間以 Tab 字元分隔，而不是逗號：{0}"}},
    {Message::semicolon_export,
     {"the items are separated by semicolons, not commas: {0}", "各项之间用分号分隔，而不是逗号：{0}",
      "各項之間以分號分隔，而不是逗號：{0}"}},
    {Message::quoted_export,
     {"the items are in double quotes: {0} rows name active power in quotes; {1}",
      "各项带有双引号：有 {0} 行的测量量是带双引号的“{2}”。{1}",
      "各項帶有雙引號：有 {0} 列的量測項目是帶雙引號的「{2}」。{1}"}},
    {Message::blank_in_items,
     {"line {0} has an item with a blank (as in \"Active Power\"), which ends its row there, so that rows have fewer "
      "than 5 items",
      "第 {0} 行中有一项含有空格（如“Active Power”），该行在空格处被截断，因此有些行不足 5 项",
      "第 {0} 行中有一項含有空格（如「Active Power」），該列在空格處被截斷，因此有些列不足 5 項"}},
    {Message::last_row_cut,
     {"the last row is not complete (the file may have been copied before it was written to its end) and was not read",
      "最后一行不完整（文件可能在写完之前就被复制了），未读取该行",
      "最後一列不完整（檔案可能在寫完之前就被複製了），未讀取該列"}},
    {Message::advice_save_csv,
     {"open it in Excel and save it as \"CSV (Comma delimited)\"", "请在 Excel 中打开它，另存为“CSV(逗号分隔)”",
      "請在 Excel 中開啟它，另存新檔為「CSV (逗號分隔)」"}},
    {Message::advice_utf8,
     {"take a new export from the meter software, or save it as \"CSV (Comma delimited)\" in a Chinese Excel",
      "请从电表软件重新导出，或在中文版 Excel 中另存为“CSV(逗号分隔)”",
      "請從電表軟體重新匯出，或在簡體中文版 Excel 中另存新檔為「CSV (逗號分隔)」"}},
    {Message::advice_new_export,
     {"take a new export from the meter software (Excel on this Windows would save the Chinese names as ?)",
      "请从电表软件重新导出（在此 Windows 上，Excel 会把中文名称保存为“?”）",
      "請從電表軟體重新匯出（在此 Windows 上，Excel 無法以電表軟體使用的 GBK 儲存中文名稱）"}},
    {Message::hint_make_desktop,
     {"the folder {0} does not exist: make a folder named {2} in {1}",
      "文件夹 {0} 不存在，请在 {1} 中新建名为 {2} 的文件夹", "資料夾 {0} 不存在，請在 {1} 中建立名為 {2} 的資料夾"}},
    {Message::hint_folder_is_file,
     {"{0} is a file, not a folder: rename or delete that file, and make a folder named {2} in {1}",
      "{0} 是文件，不是文件夹：请重命名或删除该文件，再在 {1} 中新建名为 {2} 的文件夹",
      "{0} 是檔案，不是資料夾：請重新命名或刪除該檔案，再在 {1} 中建立名為 {2} 的資料夾"}},
    {Message::hint_input_is_folder,
     {"{0} is a folder, not the export: rename or remove the folder, and put the export there under that name",
      "{0} 是文件夹，不是导出文件：请重命名或删除该文件夹，再把导出文件放在 {1} 中，文件名为 {2}",
      "{0} 是資料夾，不是匯出檔案：請重新命名或刪除該資料夾，再將匯出檔案放在 {1} 中，檔名為 {2}"}},
    {Message::hint_where_it_goes,
     {"put the export in {0} under the name {1}", "请把导出文件放在 {0} 中，文件名为 {1}",
      "請將匯出檔案放在 {0} 中，檔名為 {1}"}},
    {Message::hint_copy_name,
     {"found {0}, a second download or a copy: rename it to {1}",
      "找到了 {0}（再次下载或复制所得的文件），请把它重命名为 {1}",
      "找到了 {0}（再次下載或複製所得的檔案），請將它重新命名為 {1}"}},
    {Message::hint_move, {"found {0}: move it to {1}", "找到了 {0}，请把它移动到 {1}", "找到了 {0}，請將它移到 {1}"}},
    {Message::hint_shortcut,
     {"{0} is a shortcut, not the export: copy the export itself to {1}",
      "{0} 是快捷方式，不是导出文件本身：请把导出文件本身复制到 {1}",
      "{0} 是捷徑，不是匯出檔案本身：請將匯出檔案本身複製到 {1}"}},
    {Message::hint_utf16_file,
     {"found {0}, Unicode text (UTF-16): {2}, under the name {1}",
      "找到了 {0}，它是 Unicode 文本（UTF-16）：{2}，文件名为 {1}",
      "找到了 {0}，它是 Unicode 文字（UTF-16）：{2}，檔名為 {1}"}},
    {Message::argument_not_read,
     {"{0} was not read: powerscreen reads only {1}", "未读取 {0}：powerscreen 只读取 {1}",
      "未讀取 {0}：powerscreen 只讀取 {1}"}},
    {Message::hint_screen_argument,
     {"to screen it, copy it to {0} under the name {1}", "要筛查该文件，请把它复制到 {0} 中，文件名为 {1}",
      "若要篩檢該檔案，請將它複製到 {0} 中，檔名為 {1}"}},
    {Message::hint, {"hint: ", "提示：", "提示："}},
}};

// Whether every key stands at its place, so that say() finds each text by
// its key's value alone.
constexpr bool keys_in_place()
{
    // The table has Message::count places, so an entry too many doesn't compile, while one too few
    // leaves a value-initialized entry at the end, with key value 0. Either way a gap shows here:
    // with the entry of place 3 left out, the one with key value 4 moves to place 3, and 4 is not
    // 3. Two entries that changed places, or one key written twice, fail in the same way.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].key != static_cast<Message>(i))
            return false;
    // Reached only when each place i holds the key of value i, which also rules out duplicate
    // keys.
    return true;
}
// A new message thus needs its entry here at the same place as in Message; adding it to only one
// of the two, or at different places, stops the build instead of showing users the wrong text.
static_assert(keys_in_place(), "each text at the place of its key in Message, and one for every key");

// Whether every message has a text in every language.
constexpr bool every_text_written()
{
    // An entry with fewer texts than there are languages still compiles, since std::array fills
    // the rest with empty views, and its key is still right. Only this loop finds it. After a
    // language is added to Language before its count, each entry is short by one text until the
    // translation is written.
    for (const Texts &texts : table)
        for (const std::string_view text : texts.text)
            if (text.empty())
                return false;
    // Tells only that no text is empty. The numbers of the marks are not compared between
    // languages, as they may differ: the summary uses {3} in Chinese but not in English.
    return true;
}
// Because of this check, say() needs no fallback to another language.
static_assert(every_text_written(), "a text in every language for every message");

} // namespace

// The result owns its bytes, so the arguments need to live only until the call returns;
// temporaries in the braces of a call do. A caller passes the same arguments in the same order
// whatever the language: a text may use them in another order, as long_report does in Chinese with
// {1} before {0}, use one twice, or leave one out. Building the string may allocate, even for
// Message::out_of_memory, which is why main gives up its rows before it says that one.
std::string say(Message message, Language language, std::initializer_list<std::string_view> args)
{
    // Neither index is checked at run time, so both values must be below their count; count itself
    // is no message and no language. The view points into string literals, which live as long as
    // the program.
    const std::string_view text = table[static_cast<std::size_t>(message)].text[static_cast<std::size_t>(language)];
    std::string out;
    // Goes byte by byte, which keeps Chinese characters whole in UTF-8, where no byte of a
    // multi-byte character equals a brace. In GBK a second byte can have the value of one.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A mark is exactly three bytes: an opening brace, one digit and a closing brace, so {0}
        // to {9} are the marks that can be written. The size test comes first and keeps both later
        // reads inside the text; in "write error: {0}", of 16 bytes, the mark starts at 13, and 15
        // < 16 still holds. Writing it as a sum avoids a subtraction that would wrap around for
        // texts under 2 bytes. Where no mark starts, arg becomes args.size(), which no argument
        // has as its index.
        const std::size_t arg = i + 2 < text.size() && text[i] == '{' && text[i + 2] == '}'
                                    ? static_cast<std::size_t>(text[i + 1] - '0')
                                    : args.size();
        // This one test covers three cases: no mark here, a mark whose number has no argument, and
        // braces around something other than a digit. A character below '0' gives a negative
        // difference, which becomes a huge std::size_t and fails the test too.
        if (arg < args.size()) {
            // The argument goes straight to the output and is not scanned again, so a file name
            // that itself contains {1} comes out unchanged.
            out += args.begin()[arg];
            // Skips two of the mark's three bytes; the loop's own step skips the third. For a mark
            // at 13, i becomes 15 here and 16 in the next round.
            i += 2;
        } else {
            // A mark without an argument stays visible as written: its brace is copied here, and
            // its digit and closing brace in the next two rounds. With one argument, "{0} ({1})"
            // keeps its {1}.
            out += text[i];
        }
    }
    return out;
}

// Both parts are made strings first, since + does not join a std::string and a std::string_view
// before C++26. The prefix must stay at the very front, unchanged: main passes
// program_prefix.size() as the number of leading bytes to keep whole when it fits such a line to
// the console.
std::string program_line(std::string_view text) { return std::string(program_prefix) + std::string(text); }
