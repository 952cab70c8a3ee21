#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bytes.hpp"
#include "generated_export.hpp"
#include "glibc_cases.hpp"
#include "measurement/export_reader.hpp"
#include "measurement/reading.hpp"
#include "plain_reader.hpp"

namespace {

struct Row {
    double reading;
    std::string quantity;
    bool operator==(const Row &) const = default;
};

void PrintTo(const Row &row, std::ostream *os) { *os << "{" << row.reading << ", " << hexdump(row.quantity) << "}"; }

class Reader : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        sample_rows = SampleTable{};
        sample_count = 0;
    }

    // The rows that reading bytes gives, chunk bytes at a time, and in
    // taken_whole, if given, how many of them the reader took whole.
    static std::vector<Row> read(const std::string &bytes, std::size_t chunk, std::size_t *taken_whole = nullptr)
    {
        reset();
        std::FILE *file = scratch_file();
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
        EXPECT_EQ(read_samples(file, chunk, taken_whole), 0);
        std::fclose(file);
        std::vector<Row> rows;
        for (std::size_t i = 0; i < sample_count; ++i)
            rows.push_back({sample_rows[i].reading, sample_rows[i].quantity});
        return rows;
    }
};

const std::string P = gbk_active_power;

// Bytes drawn from those that the reader tells apart, in runs of each.
std::string random_export(std::mt19937 &random, std::size_t size)
{
    static const std::string alphabet = std::string(" \t\r\n,,,\0x9.-", 12) + gbk_active_power;
    std::string bytes;
    while (bytes.size() < size)
        bytes.append(random() % 4 + 1, alphabet[random() % alphabet.size()]);
    return bytes;
}

// Rows shaped as a meter writes them, with items of every length from
// none to 40 bytes and up to seven more columns, so that the first five
// items end on both sides of 32 and 64 bytes and lists reach past 99, and
// now and then a longer first token, a zero byte, a doubled comma or a
// lone token.
std::string random_rows(std::mt19937 &random, int rows)
{
    const auto text = [&](const std::string &pool) {
        std::string item(random() % 41 * (random() % 3) / 2, 'x');
        for (char &c : item)
            c = pool[random() % pool.size()];
        return item;
    };
    const std::string digits = "0123456789", name = gbk_active_power + "kVA";
    std::string bytes = "time,value\r\n";
    for (int i = 0; i < rows; ++i) {
        bytes += "2021-06-01" + (random() % 3 == 0 ? "T" + text(digits + ":") : "") + " " + text(digits + ":") + "," +
                 text(digits + ".") + ",kW" + text(",") + ",A," +
                 (random() % 3 == 0 ? std::string(gbk_active_power) : text(name)) + text(std::string(",\0x", 3));
        for (int column = static_cast<int>(random() % 8); column > 0; --column)
            bytes += "," + text(std::string("\x01\0xy", 4) + name);
        bytes += (random() % 8 == 0 ? " x" : "") + std::string("\r\n");
    }
    return bytes;
}

// Rows as most meters write them, none of their first five items empty,
// with items of 1 to 40 bytes and up to seven more columns of any bytes
// but blanks: their first five items end on both sides of 32 and 64 bytes.
std::string meter_rows(std::mt19937 &random, int rows)
{
    const auto text = [&](const std::string &pool, std::size_t most) {
        std::string item(1 + random() % most, 'x');
        for (char &c : item)
            c = pool[random() % pool.size()];
        return item;
    };
    const std::string digits = "0123456789", name = gbk_active_power + "kVA", any = std::string("\0\x01,y", 4) + name;
    std::string bytes = "time,value\r\n";
    for (int i = 0; i < rows; ++i) {
        bytes += "2021-06-01 " + text(digits + ":.", 30) + "," + text(digits + ".-", 12) + "," + text("kWvar", 10) +
                 "," + text("ABC", 4) + "," + (random() % 2 == 0 ? std::string(gbk_active_power) : text(name, 40));
        for (int column = static_cast<int>(random() % 8); column > 0; --column)
            bytes += "," + text(any, 20);
        bytes += "\r\n";
    }
    return bytes;
}

// The rows that the plain reader gives, the reading converted as the
// reader converts it and the name cut as the table keeps it.
std::vector<Row> plain_rows(const std::string &bytes)
{
    std::vector<Row> rows;
    for (const plain_reader::Row &row : plain_reader::rows_of(bytes))
        rows.push_back({to_reading(row.reading), row.quantity.substr(0, sizeof SampleRow::quantity - 1)});
    return rows;
}

TEST_F(Reader, PairsTokensAndTakesItemsTwoAndFive)
{
    const std::string long_reading = std::string(400, '9');
    const struct {
        const char *what;
        std::string bytes;
        std::vector<Row> rows;
    } cases[] = {
        {"one list", "h 2021-06-01 t,195.2,u,v," + P + "\r\n", {{195.2, P}}},
        {"empty items are not counted", "h d ,t,,195.2,u,v,," + P + ",", {{195.2, P}}},
        {"four items", "h d t,195.2,u," + P, {{195.2, ""}}},
        {"later items ignored", "h d t,1,u,v," + P + ",x,y", {{1, P}}},
        {"one item", "h d t", {{0, ""}}},
        {"commas only", "h d ,,,,,", {{0, ""}}},
        {"number prefix", "h d t,12.5kW d t,abc d t,-3e2", {{12.5, ""}, {0, ""}, {-300, ""}}},
        {"long reading", "h d t," + long_reading + ",u,v," + P, {{HUGE_VAL, P}}},
        {"empty file", "", {}},
        {"blanks only", " \r\n\t ", {}},
        {"header only", "time,value\r\n", {}},
        {"lone final token", "h d t,1,u,v," + P + " e", {{1, P}}},
        {"header and lone token", "h d", {}},
        {"whitespace kinds", "h\r\n\r\nd\tt,1\v\f \r\n d  \t t,2,u,v," + P + "\r\n", {{1, ""}, {2, P}}},
        {"header with a blank shifts the pairs", "date time\r\nd t,1,u,v,A\r\nd t,2,u,v,B\r\n", {{0, ""}, {0, ""}}},
        {"lines without blanks: every other line",
         "h\nx,1,u,v,A\ny,2,u,v,B\nz,3,u,v,C\nw,4,u,v,D\n",
         {{2, "B"}, {4, "D"}}},
        {"zero byte ends the quantity", "h d t,5,u,v," + P + std::string("\0X", 2), {{5, P}}},
        {"zero byte ends the list", "h d " + std::string("t,5\0,9,u,v,", 11) + P, {{5, ""}}},
        {"zero byte first", "h d " + std::string("\0t,5,u,v,", 9) + P, {{0, ""}}},
        {"zero bytes in the skipped token", std::string("h d\0x t,5,u,v,", 14) + P, {{5, P}}},
        {"byte 0x1A is data", "h d t,7,u,v," + P + "\x1A" + " d t,8,u,v," + P, {{7, P + "\x1A"}, {8, P}}},
        {"29-byte quantity kept whole", "h d t,1,u,v," + std::string(29, 'q'), {{1, std::string(29, 'q')}}},
        {"longer quantity cut to 29 bytes",
         "h d t,1,u,v," + P + std::string(5000, 'q'),
         {{1, P + std::string(21, 'q')}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(plain_rows(c.bytes), c.rows) << "the plain reader";
        for (const std::size_t chunk : {1u, 2u, 3u, 7u, 64u, 1u << 20}) {
            SCOPED_TRACE("chunk " + std::to_string(chunk));
            EXPECT_EQ(read(c.bytes, chunk), c.rows);
        }
    }
}

// A list as the second row of an export with room after it, where the
// reader may take it whole: every list that it should take so, whatever its
// length, and those that it must leave to the walk from item to item, each
// read as the plain reader reads it.
TEST_F(Reader, TakesListsWholeWhereItCan)
{
    const std::string tail = ",\xD5\xFD\xB3\xA3,M0001,\xD5\xBE\xB5\xE3"
                             "01,10kV"; // 正常,M0001,站点01,10kV
    const struct {
        const char *what;
        std::string pair; // the row's two tokens
        Row row;
        bool whole;
    } cases[] = {
        {"a meter's row", "2021-06-01 00:00:15,195.23,kW,A," + P, {195.23, P}, true},
        {"milliseconds", "2021-06-01 00:00:15.123,195.23,kW,A," + P, {195.23, P}, true},
        {"milliseconds, more columns", "2021-06-01 00:00:15.123,195.23,kW,A," + P + tail, {195.23, P}, true},
        {"an empty fifth item at byte 32", "d " + std::string(24, 't') + ",7,kW,A,," + P, {7, P}, false},
        {"a tab, a late list", "2021-06-01T00:00\t00:00:15.123456,-3.5,kW,A," + P, {-3.5, P}, true},
        {"more columns", "d t,1195.237,kW,A," + P + tail, {1195.237, P}, true},
        {"12 columns, 99 bytes", "d t,1,kW,A," + P + tail + tail + ",x" + std::string(25, 'y'), {1, P}, true},
        {"a list of 400 bytes", "d t,2,kW,A," + P + "," + std::string(390, 'z'), {2, P}, true},
        {"the fifth item ends at byte 63",
         "d " + std::string(40, 't') + ",7,kW,A," + std::string(14, 'q'),
         {7, std::string(14, 'q')},
         true},
        {"a zero byte ends the quantity", "d t,5,u,v," + P + std::string("\0,x", 3), {5, P}, true},
        {"zero and control bytes after it", "d t,5,u,v," + P + std::string(",\0\x01x,\x1Fy", 7), {5, P}, true},
        {"a quantity cut to 29 bytes", "d t,6,u,v," + std::string(40, 'q') + ",x", {6, std::string(29, 'q')}, true},
        {"an empty fourth item", "d t,195,u,v,," + P, {195, P}, true},
        {"an empty first item", "d ,t,195,u,v," + P, {195, P}, true},
        {"an empty reading", "d t,,195,u,v," + P, {195, P}, true},
        {"four items", "d t,195,u," + P, {195, ""}, true},
        {"a zero byte in the reading",
         "d " +
             std::string("t,19\0"
                         "5,u,v,",
                         11) +
             P,
         {19, ""},
         true},
        {"one item", "d t", {0, ""}, true},
        {"an empty item, the quantity past 32 bytes",
         "d t,,1,u,v," + std::string(30, 'q'),
         {1, std::string(29, 'q')},
         false},
        {"an empty item, the quantity to byte 32",
         "d t,,1,u,v," + std::string(23, 'q') + ",x",
         {1, std::string(23, 'q')},
         false},
        {"a control byte in the quantity", "d t,5,u,v," + P + "\x01", {5, P + "\x01"}, false},
        {"the fifth item past 64 bytes",
         "d " + std::string(50, 't') + ",7,kW,A," + std::string(14, 'q'),
         {7, std::string(14, 'q')},
         false},
        {"a list start past 32 bytes", std::string(40, 'd') + " t,8,u,v," + P, {8, P}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The first row is read from item to item: the reader takes rows
        // whole only from the end of a list on.
        const std::string bytes = "h\r\nd t,0,u,v,x\r\n" + c.pair + "\r\n" + std::string(80, ' ');
        const std::vector<Row> rows = {{0, "x"}, c.row};
        ASSERT_EQ(plain_rows(bytes), rows) << "the plain reader";
        std::size_t taken_whole = 0;
        EXPECT_EQ(read(bytes, default_chunk, &taken_whole), rows);
        EXPECT_EQ(taken_whole, c.whole ? 1u : 0u) << "rows taken whole";
        for (std::size_t chunk = 1; chunk <= bytes.size(); ++chunk)
            if (read(bytes, chunk) != rows) {
                ADD_FAILURE() << "chunk " << chunk;
                break;
            }
    }
}

TEST_F(Reader, ReadsAsThePlainReaderReads)
{
    std::mt19937 random(2021);
    std::vector<std::string> exports;
    exports.reserve(502);
    for (int i = 0; i < 300; ++i)
        exports.push_back(random_export(random, random() % 300));
    for (int i = 0; i < 100; ++i)
        exports.push_back(random_rows(random, 8));
    for (int i = 0; i < 100; ++i)
        exports.push_back(meter_rows(random, 8));
    exports.push_back(generated::export_bytes(50));
    exports.push_back("h d t," + std::string(3000, '7') + ",u,v," + gbk_active_power);
    std::size_t rows = 0, taken_whole = 0;
    for (const std::string &bytes : exports) {
        const std::vector<Row> expected = plain_rows(bytes);
        for (std::size_t chunk = 1; chunk <= bytes.size() + 1; chunk += chunk < 40 ? 1 : 97) {
            if (read(bytes, chunk) != expected) {
                ADD_FAILURE() << "chunk " << chunk << ", export:\n" << hexdump(bytes.substr(0, 256));
                return;
            }
        }
        std::size_t whole = 0;
        rows += read(bytes, default_chunk, &whole).size();
        taken_whole += whole;
    }
    // The comparison holds the fast way to the plain reader only where it runs.
    EXPECT_GT(taken_whole, rows / 16) << "of " << rows << " rows";
}

// The reader converts a reading in its own buffer, the short ones from the
// 8 bytes that end with them: every glibc case, and every shape of a meter's reading
// with up to five digits each side of the point, after first items of each
// length, so that readings stand at every place of the list's window.
TEST_F(Reader, ConvertsReadingsInPlaceAsGlibc)
{
    std::vector<std::string> texts;
    std::vector<std::uint64_t> bits;
    for (const GlibcCase &c : glibc_cases)
        if (std::string_view(c.text).find_first_of(" \t\n\v\f\r,") == std::string_view::npos) {
            texts.emplace_back(c.text);
            bits.push_back(c.bits);
        }
    std::mt19937 random(190);
    for (const char *sign : {"", "-"})
        for (int whole = 0; whole <= 5; ++whole)
            for (int decimals = -1; decimals <= 5; ++decimals) // -1: no point
                for (int n = 0; n < 10; ++n) {
                    std::string text = sign;
                    for (int i = 0; i < whole; ++i)
                        text += static_cast<char>('0' + random() % 10);
                    if (decimals >= 0)
                        text += '.';
                    for (int i = 0; i < decimals; ++i)
                        text += static_cast<char>('0' + random() % 10);
                    bits.push_back(std::bit_cast<std::uint64_t>(to_reading(text)));
                    texts.push_back(text);
                }
    std::string bytes = "h\r\n";
    for (std::size_t i = 0; i < texts.size(); ++i)
        bytes += "d " + std::string(1 + i % 12, 't') + "," + texts[i] + ",kW,A," + P + "\r\n";
    const std::vector<Row> rows = read(bytes, 1u << 16);
    ASSERT_EQ(rows.size(), texts.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("text: " + texts[i].substr(0, 60));
        const auto got = std::bit_cast<std::uint64_t>(rows[i].reading);
        if (std::isnan(std::bit_cast<double>(bits[i])))
            EXPECT_TRUE(std::isnan(rows[i].reading) && got >> 63 == bits[i] >> 63);
        else
            EXPECT_EQ(got, bits[i]);
    }
}

TEST_F(Reader, KeepsEveryRowPastTheTablesSegments)
{
    const std::vector<Row> rows = read(generated::export_bytes(generated::past_two_segments), 1u << 16);
    ASSERT_EQ(rows.size(), generated::past_two_segments);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i] != Row{generated::reading(i), generated::quantity(i)}) {
            ADD_FAILURE() << "row " << i << " is " << ::testing::PrintToString(rows[i]);
            break;
        }
}

TEST_F(Reader, ReportsWhyTheFileCouldNotBeRead)
{
    EXPECT_EQ(load_samples("no/such/export.csv"), ENOENT);
#ifdef _WIN32
    EXPECT_EQ(load_samples("."), EACCES) << "a directory does not open";
#else
    EXPECT_EQ(load_samples("."), EISDIR) << "a directory opens, and its read fails";
#endif
    EXPECT_EQ(sample_count, 0u);
}

} // namespace
