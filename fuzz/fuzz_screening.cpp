// Feeds arbitrary bytes through the reader and the run of main (the four
// passes, the report and the notes), in memory, and checks what every
// report must satisfy.
#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "measurement/export_reader.hpp"
#include "measurement/reading.hpp"
#include "screening/config.hpp"
#include "screening/run.hpp"
#include "tests/plain_reader.hpp"

namespace {

// Aborts instead of returning a failure, so that the fuzzer stops at the input that broke the
// property. Unlike assert, it also works when NDEBUG is defined.
void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

// The same double bit for bit, but for a NaN's payload.
bool same_reading(double expected, double got)
{
    // Comparing bits tells -0.0 from 0.0, which == would not. For a NaN only the sign is compared,
    // since the sign is printed and the payload is not.
    return std::isnan(expected) ? std::isnan(got) && std::signbit(got) == std::signbit(expected)
                                : std::bit_cast<std::uint64_t>(expected) == std::bit_cast<std::uint64_t>(got);
}

// -?[0-9]+\.[0-9]{6}|-?inf|-?nan
bool is_reading_line(std::string_view line)
{
    if (!line.empty() && line.front() == '-')
        line.remove_prefix(1);
    if (line == "inf" || line == "nan")
        return true;
    const std::size_t point = line.find('.');
    // The seven are the point and six decimals: in "12.500000" the size is 9 and the point is at
    // 2. A point at 0 means that no digit comes before it.
    if (point == 0 || point == std::string_view::npos || line.size() - point != 7)
        return false;
    for (std::size_t i = 0; i < line.size(); ++i)
        if (i != point && !(line[i] >= '0' && line[i] <= '9'))
            return false;
    return true;
}

// The lines are views into text, which must outlive them. Empty text gives no lines, and the last
// new line adds no empty one.
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        // This must stop the run before end is used: npos + 1 wraps to 0, and the loop would start
        // over without end.
        check(end != std::string_view::npos, "the report ends in a new line");
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The first bytes, up to a zero byte or whitespace as in an item, convert
// as strtod converts them.
void check_conversion(const std::uint8_t *data, std::size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), std::min<std::size_t>(size, 64));
    text.resize(std::strlen(text.c_str()));
    // strtod would skip leading whitespace, but an item holds none, so text that starts with a
    // blank becomes empty and converts to 0.
    text.erase(
        std::find_if(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }),
        text.end());
    const double expected = std::strtod(text.c_str(), nullptr), got = to_reading(text);
    check(same_reading(expected, got), "to_reading equals strtod");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Comes before the early return below, so that an empty input is converted too.
    check_conversion(data, size);

    // Rows are stored before they are read, so the table's blocks are kept.
    sample_count = 0;
    std::FILE *in = fmemopen(const_cast<std::uint8_t *>(data), size, "rb");
    if (in == nullptr) // glibc takes no empty buffer
        return 0;
    // The first byte picks the chunk size: a small one, so that tokens cross
    // chunk ends, or the default.
    const Load load = data[0] < 128 ? read_samples(in, 1 + data[0] % 64u) : read_samples(in);
    check(!load.error, "memory reads without error");
    // The reader may gather these bytes over several reads, down to one byte each. An export
    // shorter than kept_start is kept whole.
    check(load.start == std::string_view(reinterpret_cast<const char *>(data), std::min(size, kept_start)),
          "the load keeps the export's first bytes");
    check(load.line_end == (size != 0 && (data[size - 1] == '\n' || data[size - 1] == '\r')),
          "the load sees the export's last byte");
    // With a one-token header, "h a" and "h a b c" end before a list, while "h" and "h a b" do
    // not.
    check(load.half_row == plain_reader::ends_before_a_list({reinterpret_cast<const char *>(data), size}),
          "the load sees whether the export ends in a row's first token");
    std::fclose(in);

    char *report_bytes = nullptr;
    std::size_t report_size = 0;
    std::FILE *out = open_memstream(&report_bytes, &report_size);
    const Run run = run_report(out, load, Language::simplified_chinese);
    check(!run.write_error, "the report is written");
    // Closing flushes the stream and settles report_bytes and report_size, so it must precede the
    // copy. The buffer is then the caller's to free.
    std::fclose(out);
    const std::string text(report_bytes, report_size);
    std::free(report_bytes);

    const std::vector<std::string_view> lines = lines_of(text);
    const Readings &P_list = run.P_list;
    const std::vector<plain_reader::Row> rows = plain_reader::rows_of({reinterpret_cast<const char *>(data), size});
    check(sample_count == rows.size(), "one row per token pair after the header");
    std::vector<double> expected_P;
    for (const plain_reader::Row &row : rows)
        if (row.quantity == active_power_name)
            expected_P.push_back(std::strtod(row.reading.c_str(), nullptr));
    // The sizes must agree before the loop below indexes both lists by j. Both are in row order.
    check(P_list.size() == expected_P.size(), "every active-power row is selected, and no other");
    for (std::size_t j = 0; j < P_list.size(); ++j)
        check(same_reading(expected_P[j], P_list[j]), "a selected reading is its row's, as strtod reads it");
    check(lines.size() == 2 * P_list.size(), "one flag line per reading line");
    check(run.empty_note.empty() == !P_list.empty(), "an empty report, and only an empty one, gets a note");
    for (std::size_t j = 0; j < P_list.size(); ++j) {
        // The longest finite double takes a sign, 309 digits, a point and six decimals: 317 bytes
        // and a zero, so nothing is cut.
        char expected[400];
        std::snprintf(expected, sizeof expected, "%lf", P_list[j]);
        check(is_reading_line(lines[j]), "a reading line is a fixed-point number, inf or nan");
        check(lines[j] == expected, "a reading prints as printf prints it");
        // A reading equal to the threshold gets "0 ", and so does a NaN, which compares false. The
        // space before the new line is part of the flag line.
        check(lines[P_list.size() + j] == (P_list[j] > threshold ? "1 " : "0 "),
              "a flag tells whether its reading is above the threshold");
    }
    return 0;
}
