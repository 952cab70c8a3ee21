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

    // The rows that reading bytes gives, chunk bytes at a time.
    static std::vector<Row> read(const std::string &bytes, std::size_t chunk)
    {
        reset();
        std::FILE *file = scratch_file();
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
        EXPECT_EQ(read_samples(file, chunk), 0);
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
// none to 40 bytes, so that lists end on both sides of 32 bytes, and now
// and then a longer first token, a zero byte, a doubled comma or a lone
// token.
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
                 (random() % 3 == 0 ? std::string(gbk_active_power) : text(name)) + text(std::string(",\0x", 3)) +
                 (random() % 8 == 0 ? " x" : "") + "\r\n";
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

TEST_F(Reader, ReadsAsThePlainReaderReads)
{
    std::mt19937 random(2021);
    std::vector<std::string> exports;
    exports.reserve(402);
    for (int i = 0; i < 300; ++i)
        exports.push_back(random_export(random, random() % 300));
    for (int i = 0; i < 100; ++i)
        exports.push_back(random_rows(random, 8));
    exports.push_back(generated::export_bytes(50));
    exports.push_back("h d t," + std::string(3000, '7') + ",u,v," + gbk_active_power);
    for (const std::string &bytes : exports) {
        const std::vector<Row> expected = plain_rows(bytes);
        for (std::size_t chunk = 1; chunk <= bytes.size() + 1; chunk += chunk < 40 ? 1 : 97) {
            const std::vector<Row> got = read(bytes, chunk);
            if (got != expected) {
                ADD_FAILURE() << "chunk " << chunk << ", export:\n" << hexdump(bytes.substr(0, 256));
                return;
            }
        }
    }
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

TEST_F(Reader, KeepsEveryRowPastTheTablesBlocks)
{
    const std::vector<Row> rows = read(generated::export_bytes(generated::past_two_blocks), 1u << 16);
    ASSERT_EQ(rows.size(), generated::past_two_blocks);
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
