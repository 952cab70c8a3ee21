#pragma once

// The lines of the program's that more than one end-to-end file expects.
#include <string>

#include "end_to_end.hpp"

namespace end_to_end {

// The advice on an export in another format. The Simplified Chinese user's
// Windows has code page 936, where Excel saves CSV in GBK; the English
// user's has 1252, the Traditional Chinese user's 950 (Big5), and the Linux
// build cannot tell, so these take a new export.
inline const Said resave = {
    "take a new export from the meter software (Excel on this Windows would save the Chinese names as ?)",
    "请在 Excel 中打开它，另存为“CSV(逗号分隔)”",
    "請從電表軟體重新匯出（在此 Windows 上，Excel 無法以電表軟體使用的 GBK 儲存中文名稱）"};

// The same on an export saved again as "CSV UTF-8".
inline const Said utf8_resave = {resave.in(Language::english),
                                 "请从电表软件重新导出，或在中文版 Excel 中另存为“CSV(逗号分隔)”",
                                 resave.in(Language::traditional_chinese)};

// The note on a last row that may have lost its reading.
inline const Said last_row_cut = {"powerscreen: the last row is not complete (the file may have been copied before it "
                                  "was written to its end) and was not read",
                                  "powerscreen: 最后一行不完整（文件可能在写完之前就被复制了），未读取该行",
                                  "powerscreen: 最後一列不完整（檔案可能在寫完之前就被複製了），未讀取該列"};

inline const Said empty_file = {"powerscreen: the export is empty: the file has 0 bytes",
                                "powerscreen: 导出文件是空的（0 字节）", "powerscreen: 匯出檔案是空的（0 位元組）"};

// The note on rows that name active power in UTF-8.
inline Said utf8_rows_note(const std::string &rows)
{
    return Said{"powerscreen: the export was saved again as \"CSV UTF-8\": its " + rows +
                    " active-power rows are in UTF-8, not in the GBK of the meter software, and are not read; ",
                "powerscreen: 导出文件已另存为“CSV UTF-8(逗号分隔)”：其中 " + rows +
                    " 行的“有功功率”是 UTF-8 编码，而不是电表软件使用的 GBK 编码，无法读取。",
                "powerscreen: 匯出檔案已另存為「CSV UTF-8 (逗號分隔)」：其中 " + rows +
                    " 列的「有功功率」是 UTF-8 編碼，而不是電表軟體使用的 GBK 編碼，無法讀取。"} +
           utf8_resave;
}

// The hint when nothing near the path is found: where the export goes.
inline Said where_it_goes(const std::string &folder)
{
    return {"hint: put the export in " + folder + " under the name s1.csv",
            "提示：请把导出文件放在 " + folder + " 中，文件名为 s1.csv",
            "提示：請將匯出檔案放在 " + folder + " 中，檔名為 s1.csv"};
}

// The note on an empty report from rows that name no active power.
inline Said no_active_power(const std::string &rows, const Said &names)
{
    return Said{"powerscreen: none of the " + rows +
                    " rows is active power (written in Chinese as 有功功率); the most common quantities: ",
                "powerscreen: " + rows + " 行中没有任何一行的测量量是“有功功率”；行数最多的测量量：",
                "powerscreen: " + rows + " 列中沒有任何一列的量測項目是「有功功率」；列數最多的量測項目："} +
           names;
}

} // namespace end_to_end
