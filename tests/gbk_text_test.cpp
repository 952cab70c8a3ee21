/*
 * Runs shown_name over a table of byte strings and compares each result with UTF-8 text; a failure
 * also prints the result's bytes in hex, where two lookalike texts differ.
 */
#include <string>

#include <gtest/gtest.h>

#include "bytes.hpp"
#include "platform/gbk_text.hpp"

namespace {

TEST(GbkText, ShowsNamesAsTextAndOtherBytesAsEscapes)
{
    // A lead byte without a valid trail is escaped alone and the next byte is read afresh, so B5
    // 30 gives \xB5 and then a plain 0.
    const struct {
        const char *what;
        std::string gbk, shown;
    } cases[] = {
        {"GBK names", gbk_active_power, "有功功率"},
        {"GBK among ASCII", "A" + gbk_voltage + " (L1)", "A电压 (L1)"},
        {"the first character of GBK/3 and the last of GBK/2", "\x81\x40\xF7\xFE", "丂齄"},
        {"control bytes", std::string("\x01\t\x1F\x7F\0", 5), "\\x01\\x09\\x1F\\x7F\\x00"},
        {"bytes that start no character", "\x80\xFF", "\\x80\\xFF"},
        {"a lead byte without its trail", gbk_voltage + "\xB5", "电压\\xB5"},
        {"a lead byte before a byte that is no trail", "\xB5\x7F\xB5 \xB5\x30", "\\xB5\\x7F\\xB5 \\xB50"},
        {"UTF-8, read as GBK", utf8_active_power.substr(0, 3), "鏈\\x89"},
        {"nothing", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shown_name(c.gbk), c.shown) << hexdump(shown_name(c.gbk));
    }
}

} // namespace
