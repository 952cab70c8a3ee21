#include "messages.hpp"

#include <array>
#include <cstddef>

namespace {

struct Texts {
    std::string_view english, chinese;
};

// In the order of Message. The Chinese is in the words of a Chinese
// Windows' Explorer and Excel; the active-power name comes in as an
// argument, from its GBK bytes.
constexpr std::array<Texts, 19> table = {{
    {"write error", "无法写出报告"},
    {"out of memory", "内存不足"},
    {"hint: the folder {0} does not exist, and only an administrator can make it: README.txt says how",
     "提示：文件夹 {0} 不存在，只有管理员才能新建它，方法见 README.zh-CN.txt"},
    {"hint: found {0}: rename it to {1} (to see the extensions in Explorer, tick View > File name extensions)",
     "提示：找到了 {0}，请把它重命名为 {1}（要在资源管理器中看到扩展名，请勾选“查看”>“文件扩展名”）"},
    {"hint: found the Excel workbook {0}: open it in Excel and save it as \"CSV (Comma delimited)\" under the "
     "name {1}",
     "提示：找到了 Excel 工作簿 {0}，请在 Excel 中打开它，另存为“CSV(逗号分隔)”，文件名为 {1}"},
    {"hint: found {0} in OneDrive: move it to {1}", "提示：在 OneDrive 中找到了 {0}，请把它移动到 {1}"},
    {"hint: found {0} on your own Desktop: move it to {1}", "提示：在您自己的桌面上找到了 {0}，请把它移动到 {1}"},
    {"hint: another program has the export open, usually Excel: close it there and run powerscreen again",
     "提示：另一个程序（通常是 Excel）打开了导出文件，请在该程序中关闭它，然后重新运行 powerscreen"},
    {"{0} active-power readings, {1} above {2} (flag 1); the highest is {3}",
     "{0} 条有功功率读数，其中 {1} 条大于 {2}（标记为 1），最大值 {3}"},
    {"1 active-power reading, {1} above {2} (flag 1): {3}", "1 条有功功率读数，其中 {1} 条大于 {2}（标记为 1）：{3}"},
    {"the window kept only the last {0} of the report's {1} lines: powerscreen > report.txt keeps all of it",
     "窗口只保留了报告 {1} 行中的最后 {0} 行：powerscreen > report.txt 可以保存完整的报告"},
    {"Press Enter to exit.", "按回车键退出。"},
    {"the export holds no rows", "导出文件中没有数据行"},
    {"the export is an Excel workbook, not CSV: open it in Excel and save it as \"CSV (Comma delimited)\"",
     "导出文件是 Excel 工作簿，不是 CSV 文件：请在 Excel 中打开它，另存为“CSV(逗号分隔)”"},
    {"no active-power rows in GBK, but {0} in UTF-8: the export was saved again as \"CSV UTF-8\"",
     "没有以 GBK 编码写着“{1}”的行，但有 {0} 行以 UTF-8 编码写着：导出文件被另存为了“CSV UTF-8(逗号分隔)”"},
    {"none of the {0} rows is active power ({1}); the most common quantities: {2}",
     "{0} 行中没有“{1}”的行；最多的量是：{2}"},
    {"{0} ({1})", "{0}（{1} 行）"},
    {", ", "、"},
    {"(empty)", "（空）"},
}};
static_assert(table.size() == static_cast<std::size_t>(Message::empty_name) + 1, "a text for every message");

} // namespace

std::string say(Message message, Language language, std::initializer_list<std::string_view> args)
{
    const Texts &texts = table[static_cast<std::size_t>(message)];
    const std::string_view text = language == Language::chinese ? texts.chinese : texts.english;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t arg = i + 2 < text.size() && text[i] == '{' && text[i + 2] == '}'
                                    ? static_cast<std::size_t>(text[i + 1] - '0')
                                    : args.size();
        if (arg < args.size()) {
            out += args.begin()[arg];
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string program_line(std::string_view text) { return "powerscreen: " + std::string(text); }
