#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "bytes.hpp"
#include "generated_export.hpp"
#include "glibc_cases.hpp"
#include "measurement/block_classes.hpp"
#include "measurement/export_reader.hpp"
#include "measurement/reading.hpp"
#include "meter_shapes.hpp"
#include "plain_reader.hpp"

#ifndef POWERSCREEN_CHECKED
#error "the reader's tests choose the test build's fill and read what it held over: build them with POWERSCREEN_CHECKED"
#endif

// The largest allocation since a test set this to 0: what the reader's
// buffer grows to while it reads. Out of line, so that the compiler pairs
// no new with a free.
static std::size_t largest_allocation = 0;

[[gnu::noinline]] void *operator new(std::size_t size)
{
    largest_allocation = std::max(largest_allocation, size);
    if (void *p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void *operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void operator delete(void *p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void *p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void *p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void *p, std::size_t) noexcept { std::free(p); }

namespace {

struct Row {
    double reading;
    std::string quantity;
    bool operator==(const Row &) const = default;
};

void PrintTo(const Row &row, std::ostream *os) { *os << "{" << row.reading << ", " << hexdump(row.quantity) << "}"; }

void reset_table()
{
    sample_rows = SampleTable{};
    sample_count = 0;
}

// Where got first differs from expected, shown for a failure message.
std::string first_difference(const std::vector<Row> &got, const std::vector<Row> &expected)
{
    std::size_t i = 0;
    while (i < got.size() && i < expected.size() && got[i] == expected[i])
        ++i;
    const auto at = [&](const std::vector<Row> &rows) {
        return i < rows.size() ? ::testing::PrintToString(rows[i]) : std::string("no row");
    };
    return "row " + std::to_string(i) + " of " + std::to_string(expected.size()) + ": " + at(got) + ", expected " +
           at(expected);
}

// Whether the rows are the same, to their readings' bits: a NaN too.
bool same_bits(const std::vector<Row> &a, const std::vector<Row> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Row &x, const Row &y) {
        return std::bit_cast<std::uint64_t>(x.reading) == std::bit_cast<std::uint64_t>(y.reading) &&
               x.quantity == y.quantity;
    });
}

// An export in a scratch file, written once and read at any chunk size.
class ScratchExport {
public:
    explicit ScratchExport(const std::string &bytes)
        : file_(scratch_file()), bytes_(bytes), half_row_(plain_reader::ends_before_a_list(bytes))
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file_);
        const std::vector<plain_reader::Row> rows = plain_reader::rows_of(bytes);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (const std::optional<double> number = to_number(rows[i].reading);
                !rows[i].reading.empty() && (!number || std::isnan(*number)))
                without_number_.push_back(i);
    }
    ScratchExport(const ScratchExport &) = delete;
    ScratchExport &operator=(const ScratchExport &) = delete;
    ~ScratchExport() { std::fclose(file_); }

    // The rows that reading the export chunk bytes at a time gives, the same
    // under both fills of the bytes past what was read: a fill of digits,
    // then the blanks and commas that the test build fills with otherwise.
    std::vector<Row> rows(std::size_t chunk)
    {
        reader_checks.fill = ReaderChecks::Fill::digits;
        const std::vector<Row> past_digits = rows_once(chunk);
        reader_checks.fill = ReaderChecks::Fill::separators;
        std::vector<Row> got = rows_once(chunk);
        EXPECT_TRUE(same_bits(past_digits, got))
            << "chunk " << chunk << ", read past digits: " << first_difference(past_digits, got);
        return got;
    }

private:
    // The table is kept from read to read, its rows spoilt, so that a row
    // the reader leaves unwritten shows.
    std::vector<Row> rows_once(std::size_t chunk)
    {
        for (std::size_t i = 0; i < sample_count; ++i) {
            SampleRow &row = sample_rows.slot(i);
            row.reading = -0.125;
            std::memset(row.quantity, '?', sizeof row.quantity);
        }
        sample_count = 0;
        std::rewind(file_);
        const Load load = read_samples(file_, chunk);
        EXPECT_FALSE(load.error);
        EXPECT_EQ(load.start, bytes_.substr(0, kept_start)) << "the export's start";
        EXPECT_EQ(load.line_end, !bytes_.empty() && (bytes_.back() == '\n' || bytes_.back() == '\r'))
            << "whether the export ends in a line end";
        EXPECT_EQ(load.half_row, half_row_) << "whether the export ends before a list";
        EXPECT_EQ(indexes_of(load.rows_without_number), without_number_) << "the rows whose reading is no number";
        std::vector<Row> rows;
        rows.reserve(sample_count);
        for (std::size_t i = 0; i < sample_count; ++i)
            rows.push_back({sample_rows[i].reading, sample_rows[i].quantity});
        return rows;
    }

    // The indexes of rows in the table, in the order given.
    static std::vector<std::size_t> indexes_of(const std::vector<const SampleRow *> &rows)
    {
        std::unordered_map<const SampleRow *, std::size_t> index;
        if (!rows.empty())
            for (std::size_t i = 0; i < sample_count; ++i)
                index.emplace(&sample_rows[i], i);
        std::vector<std::size_t> indexes;
        indexes.reserve(rows.size());
        for (const SampleRow *row : rows)
            indexes.push_back(index.count(row) != 0 ? index.at(row) : sample_count);
        return indexes;
    }

    std::FILE *file_;
    std::string bytes_;
    bool half_row_;
    std::vector<std::size_t> without_number_; // as the plain reader reads them
};

class Reader : public ::testing::Test {
protected:
    void SetUp() override { reset_table(); }
    void TearDown() override { reset_table(); }

    static std::vector<Row> read(const std::string &bytes, std::size_t chunk)
    {
        return ScratchExport(bytes).rows(chunk);
    }
};

const std::string P = gbk_active_power;

// The most bytes that the reader holds over from a chunk to the next,
// besides a reading: the bytes short of a block that it has not indexed,
// after the block in which a quantity in progress starts.
constexpr std::size_t most_held_over = 2 * block_classes::block_size - 1;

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

// Lists that stand at the places where a reader may take a row another
// way: around the first 32 and 64 bytes, with empty items, zero and control
// bytes, long items. Each is the second row, behind a first row whose length
// puts the list's start at every offset modulo 64, with room after it, read
// at every chunk size up to its length as the plain reader reads it.
TEST_F(Reader, ReadsListsOfEveryShape)
{
    const std::string tail = ",\xD5\xFD\xB3\xA3,M0001,\xD5\xBE\xB5\xE3"
                             "01,10kV"; // 正常,M0001,站点01,10kV
    const struct {
        const char *what;
        std::string pair; // the row's two tokens
        Row row;
    } cases[] = {
        {"a meter's row", "2021-06-01 00:00:15,195.23,kW,A," + P, {195.23, P}},
        {"milliseconds", "2021-06-01 00:00:15.123,195.23,kW,A," + P, {195.23, P}},
        {"milliseconds, more columns", "2021-06-01 00:00:15.123,195.23,kW,A," + P + tail, {195.23, P}},
        {"an empty fifth item at byte 32", "d " + std::string(24, 't') + ",7,kW,A,," + P, {7, P}},
        {"a tab, a late list", "2021-06-01T00:00\t00:00:15.123456,-3.5,kW,A," + P, {-3.5, P}},
        {"more columns", "d t,1195.237,kW,A," + P + tail, {1195.237, P}},
        {"12 columns, 99 bytes", "d t,1,kW,A," + P + tail + tail + ",x" + std::string(25, 'y'), {1, P}},
        {"a list of 400 bytes", "d t,2,kW,A," + P + "," + std::string(390, 'z'), {2, P}},
        {"the fifth item ends at byte 63",
         "d " + std::string(40, 't') + ",7,kW,A," + std::string(14, 'q'),
         {7, std::string(14, 'q')}},
        {"a zero byte ends the quantity", "d t,5,u,v," + P + std::string("\0,x", 3), {5, P}},
        {"zero and control bytes after it", "d t,5,u,v," + P + std::string(",\0\x01x,\x1Fy", 7), {5, P}},
        {"a quantity cut to 29 bytes", "d t,6,u,v," + std::string(40, 'q') + ",x", {6, std::string(29, 'q')}},
        {"an empty fourth item", "d t,195,u,v,," + P, {195, P}},
        {"an empty first item", "d ,t,195,u,v," + P, {195, P}},
        {"an empty reading", "d t,,195,u,v," + P, {195, P}},
        {"four items", "d t,195,u," + P, {195, ""}},
        {"a zero byte in the reading",
         "d " +
             std::string("t,19\0"
                         "5,u,v,",
                         11) +
             P,
         {19, ""}},
        {"one item", "d t", {0, ""}},
        {"a reading that is no number", "d t,--,kW,A," + P, {0, P}},
        {"a reading that is no number past 32 bytes", "d " + std::string(30, 't') + ",-x,kW,A," + P, {0, P}},
        {"a reading of N/A, the quantity past 64 bytes", "d t,N/A,kW," + std::string(60, 'a') + "," + P, {0, P}},
        {"an empty item, the quantity past 32 bytes", "d t,,1,u,v," + std::string(30, 'q'), {1, std::string(29, 'q')}},
        {"an empty item, the quantity to byte 32",
         "d t,,1,u,v," + std::string(23, 'q') + ",x",
         {1, std::string(23, 'q')}},
        {"a control byte in the quantity", "d t,5,u,v," + P + "\x01", {5, P + "\x01"}},
        {"the fifth item past 64 bytes",
         "d " + std::string(50, 't') + ",7,kW,A," + std::string(14, 'q'),
         {7, std::string(14, 'q')}},
        {"a list start past 32 bytes", std::string(40, 'd') + " t,8,u,v," + P, {8, P}},
        {"a late list, its quantity past 32 bytes",
         std::string(28, 'd') + " t,1,u,v," + std::string(30, 'q'),
         {1, std::string(29, 'q')}},
        {"a late list, its quantity to byte 47",
         std::string(30, 'd') + " t,1,u,v," + std::string(39, 'q'),
         {1, std::string(29, 'q')}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Row> rows = {{0, "x"}, c.row, {9, "y"}};
        // The list's start at each offset modulo 64, right after the first
        // row's line end and after up to 15 blanks more, which move it within
        // the block that the reader looks for it in.
        for (const std::size_t most_blanks : {std::size_t{0}, std::size_t{15}})
            for (std::size_t offset = 0; offset < 64; ++offset) {
                const std::size_t blanks = offset % (most_blanks + 1), length = offset - blanks;
                const std::string first = "h\r\nd t,0,u,v,x" + (length == 0 ? "" : "," + std::string(length - 1, 'p')) +
                                          "\r\n" + std::string(blanks, ' ');
                // A row after it, so that the list ends where a token starts,
                // behind more blanks than a stretch holds.
                const std::string bytes = first + c.pair + "\r\n" + std::string(40, ' ') + "e t,9,u,v,y\r\n";
                const std::size_t list_start = first.size() + c.pair.find_first_of(" \t") + 1;
                SCOPED_TRACE("the list at byte " + std::to_string(list_start));
                ASSERT_EQ(plain_rows(bytes), rows) << "the plain reader";
                ScratchExport file(bytes);
                EXPECT_EQ(file.rows(default_chunk), rows);
                for (std::size_t chunk = 1; chunk <= bytes.size(); ++chunk)
                    if (const std::vector<Row> got = file.rows(chunk); got != rows) {
                        ADD_FAILURE() << "chunk " << chunk << ": " << first_difference(got, rows);
                        break;
                    }
            }
    }
}

// Rows whose bytes stand where the reader's masks meet: a list whose first
// item comes after 30 to 70 separators, past the 32 bytes of one window of
// its separators; and a first token with a zero byte that ends on each of
// the last bytes of a block, of 32 bytes (the exe) or 64 (x86-64), with
// its list in the next block. Each row is followed by another, so that the
// list's end is known, at each place of a block, read at chunk sizes that
// keep the blocks where the file's are.
TEST_F(Reader, ReadsRowsWhereTheMasksMeet)
{
    struct Case {
        std::string what, pair;
        Row row;
    };
    std::vector<Case> cases;
    for (std::size_t commas = 30; commas <= 70; ++commas)
        cases.push_back({std::to_string(commas) + " separators first",
                         "d " + std::string(commas, ',') + "t,195.5,u,v," + P,
                         {195.5, P}});
    const std::size_t header = std::string("h\r\n").size();
    for (const std::size_t block_end : {std::size_t{32}, std::size_t{64}, std::size_t{96}, std::size_t{128}})
        for (std::size_t before_end = 0; before_end < 4; ++before_end)
            for (const std::string blanks : {" ", "\t\t"}) {
                // The first token from the header's end to the block's last
                // bytes, a zero byte in it.
                const std::size_t token = block_end - before_end - header;
                cases.push_back({"a zero byte in a first token that ends " + std::to_string(before_end) +
                                     " bytes before byte " + std::to_string(block_end) + ", " +
                                     std::to_string(blanks.size()) + " blanks",
                                 "d" + std::string(1, '\0') + std::string(token - 2, 'x') + blanks + "t,191,u,v," + P,
                                 {191, P}});
            }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t shift = 0; shift < 64; shift += 32) {
            // A first row that moves the case's row by a block of the exe.
            const std::string first = shift == 0 ? "" : "e " + std::string(shift - 2 - 2, 'z') + "\r\n";
            const std::string bytes = "h\r\n" + first + c.pair + "\r\nd t,9,u,v,y\r\n";
            std::vector<Row> rows = {c.row, {9, "y"}};
            if (!first.empty())
                rows.insert(rows.begin(), Row{0, ""});
            SCOPED_TRACE("shifted by " + std::to_string(shift));
            ASSERT_EQ(plain_rows(bytes), rows) << "the plain reader";
            ScratchExport file(bytes);
            for (const std::size_t chunk : {default_chunk, std::size_t{64}, std::size_t{128}})
                EXPECT_EQ(file.rows(chunk), rows) << "chunk " << chunk;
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
    for (const std::string &bytes : exports) {
        const std::vector<Row> expected = plain_rows(bytes);
        ScratchExport file(bytes);
        for (std::size_t chunk = 1; chunk <= bytes.size() + 1; chunk += chunk < 40 ? 1 : 97) {
            if (const std::vector<Row> got = file.rows(chunk); got != expected) {
                ADD_FAILURE() << "chunk " << chunk << ": " << first_difference(got, expected) << ", export:\n"
                              << hexdump(bytes.substr(0, 256));
                return;
            }
        }
    }
}

// Every row shape of the benchmark, behind headers of every length from 1
// to 32 bytes, ASCII and GBK, so that rows start at every offset of a block,
// read at the default chunk, at 4 KiB and at odd sizes whose edges fall all
// over the rows.
TEST_F(Reader, ReadsEveryMeterShapeBehindHeadersOfEveryLength)
{
    constexpr int rows = 300;
    for (const meter_shapes::Shape shape : meter_shapes::all) {
        SCOPED_TRACE(meter_shapes::name(shape));
        const std::string body = meter_shapes::rows(shape, rows);
        for (const bool gbk : {false, true})
            for (std::size_t length = 1; length <= 32; ++length) {
                SCOPED_TRACE(std::string(gbk ? "GBK" : "ASCII") + " header of " + std::to_string(length) + " bytes");
                const std::string bytes =
                    meter_shapes::header(shape, gbk, length) + meter_shapes::line_end(shape) + body;
                const std::vector<Row> expected = plain_rows(bytes);
                ASSERT_EQ(expected.size(), std::size_t{rows}) << "the plain reader";
                ScratchExport file(bytes);
                for (const std::size_t chunk : {default_chunk, std::size_t{4096}, std::size_t{1}, std::size_t{7},
                                                std::size_t{61}, std::size_t{4099}})
                    if (const std::vector<Row> got = file.rows(chunk); got != expected)
                        ADD_FAILURE() << "chunk " << chunk << ": " << first_difference(got, expected);
            }
    }
}

// Tokens of 8 MiB, read 4 KiB at a time: the rows around them come out
// whole, however long the reader must carry an item or skip a token, and
// only the reading, whose conversion needs all its digits, is held whole.
TEST_F(Reader, ReadsRowsAroundTokensOfMegabytes)
{
    constexpr std::size_t long_run = std::size_t{8} << 20;
    const std::string row1 = "d t,1,u,v," + P, row2 = "d t,2,u,v," + P;
    const std::vector<Row> two_rows = {{1, P}, {2, P}};
    const struct {
        const char *what;
        std::string before, repeated, after; // the export: repeated runs to 8 MiB
        std::vector<Row> rows;
        bool kept; // the run is the reading, held whole
    } cases[] = {
        {"a header", "", "h", "\r\n" + row1 + "\r\n" + row2, two_rows, false},
        {"a row's first token", "h\r\n", "d", " t,1,u,v," + P + "\r\n" + row2, two_rows, false},
        {"a long first item", "h\r\nd ", "t", ",1,u,v," + P + "\r\n" + row2, two_rows, false},
        {"a reading's leading zeros", "h\r\nd t,", "0", "1,u,v," + P + "\r\n" + row2, two_rows, true},
        {"a quantity", "h\r\nd t,1,u,v,", "q", "\r\n" + row2, {{1, std::string(29, 'q')}, {2, P}}, false},
        {"a quantity that is active power at first",
         "h\r\nd t,1,u,v," + P,
         "q",
         "\r\n" + row2,
         {{1, P + std::string(21, 'q')}, {2, P}},
         false},
        {"a tail of one item", "h\r\n" + row1 + ",", "z", "\r\n" + row2, two_rows, false},
        {"a tail of many items", "h\r\n" + row1, ",z", "\r\n" + row2, two_rows, false},
        {"a tail of separators", "h\r\n" + row1, ",", "\r\n" + row2, two_rows, false},
        {"a tail after a zero byte", "h\r\n" + row1 + std::string(1, '\0'), "z,", "\r\n" + row2, two_rows, false},
        {"blanks between rows", "h\r\n" + row1, " \r\n\t", row2, two_rows, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = c.before;
        bytes.reserve(c.before.size() + long_run + c.after.size());
        while (bytes.size() < c.before.size() + long_run)
            bytes += c.repeated;
        bytes += c.after;
        ScratchExport file(bytes);
        sample_rows.slot(0); // the table's first segment, before the count
        largest_allocation = 0;
        reader_checks.most_held_over = 0;
        const std::vector<Row> got = file.rows(4096);
        EXPECT_EQ(got, c.rows) << first_difference(got, c.rows);
        if (!c.kept) {
            EXPECT_LT(largest_allocation, std::size_t{64} << 10) << "bytes held for a run that no row keeps";
        }
        EXPECT_LE(reader_checks.most_held_over, most_held_over) << "bytes held over, besides a reading";
    }
}

// Quantities of 1 to 200 bytes from each offset of a block, blanks after
// them, read at chunk sizes that end reads at every offset after them and
// at none: the reader holds over
// at most two blocks less a byte besides a reading, and on some of them
// that many.
TEST_F(Reader, HoldsOverAtMostTwoBlocksLessAByte)
{
    std::size_t most = 0;
    for (const std::size_t length : {1u, 2u, 28u, 29u, 30u, 40u, 70u, 200u})
        for (std::size_t offset = 0; offset < block_classes::block_size; ++offset) {
            const std::string quantity(length, 'q');
            const std::string bytes = "h\r\nd " + std::string(1 + offset, 't') + ",1,u,v," + quantity +
                                      std::string(200, ' ') + "d t,2,u,v,y\r\n";
            const std::vector<Row> rows = {{1, quantity.substr(0, 29)}, {2, "y"}};
            SCOPED_TRACE("a quantity of " + std::to_string(length) + " bytes at byte " +
                         std::to_string(bytes.find('q')));
            ScratchExport file(bytes);
            for (const std::size_t chunk : {std::size_t{1}, std::size_t{5}, std::size_t{64}, default_chunk}) {
                reader_checks.most_held_over = 0;
                EXPECT_EQ(file.rows(chunk), rows) << "chunk " << chunk;
                EXPECT_LE(reader_checks.most_held_over, most_held_over) << "chunk " << chunk;
                most = std::max(most, reader_checks.most_held_over);
            }
        }
    EXPECT_EQ(most, most_held_over) << "the most held over";
}

// The reader converts a reading in its own buffer, the short ones from the
// 8 bytes that end with them: every glibc case, every shape of a meter's
// reading among them, after first items of each length, so that readings
// stand at every place of the list's window.
TEST_F(Reader, ConvertsReadingsInPlaceAsGlibc)
{
    std::vector<std::string> texts;
    std::vector<std::uint64_t> bits;
    for (const GlibcCase &c : glibc_cases)
        if (std::string_view(c.text).find_first_of(" \t\n\v\f\r,") == std::string_view::npos) {
            texts.emplace_back(c.text);
            bits.push_back(c.bits);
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
    const Load missing = load_samples("no/such/export.csv");
    EXPECT_FALSE(missing.opened);
    EXPECT_EQ(missing.error.number, ENOENT);
#ifdef _WIN32
    EXPECT_EQ(missing.error.win32, 3U) << "ERROR_PATH_NOT_FOUND";
#endif
    const Load directory = load_samples(".");
#ifdef _WIN32
    EXPECT_FALSE(directory.opened) << "a directory does not open";
    EXPECT_EQ(directory.error.number, EACCES);
    EXPECT_EQ(directory.error.win32, 5U) << "ERROR_ACCESS_DENIED";
#else
    EXPECT_TRUE(directory.opened) << "a directory opens, and its read fails";
    EXPECT_EQ(directory.error.number, EISDIR);
#endif
    EXPECT_EQ(sample_count, 0u);
}

} // namespace
