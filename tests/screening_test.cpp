#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bytes.hpp"
#include "glibc_cases.hpp"
#include "line_ends.hpp"
#include "measurement/samples.hpp"
#include "screening/passes.hpp"

namespace {

struct Input {
    double reading;
    std::string quantity;
};

// The report that the four passes give for these rows.
std::string screen(const std::vector<Input> &rows)
{
    sample_rows = SampleTable{};
    sample_count = 0;
    for (const Input &in : rows) {
        SampleRow row{};
        row.reading = in.reading;
        std::memcpy(row.quantity, in.quantity.data(), in.quantity.size());
        sample_rows.store(sample_count++, row);
    }
    std::FILE *out = scratch_file();
    Report report(out);
    copy_readings();
    const std::vector<double> P_list = select_active_power(report);
    print_flags(classify(P_list), report);
    EXPECT_EQ(report.close(), 0);
    std::string bytes(static_cast<std::size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), out), bytes.size());
    std::fclose(out);
#ifdef _WIN32
    bytes = from_crlf(bytes);
#endif
    return bytes;
}

const std::string P = gbk_active_power;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(Screening, SelectsActivePowerAndFlagsAboveTheThreshold)
{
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
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string got = screen(c.rows);
        EXPECT_EQ(got, c.report) << hexdump(got);
    }
}

TEST(Screening, PrintsReadingsAsGlibcPrintfDoes)
{
    for (const GlibcCase &c : glibc_cases) {
        const double value = std::bit_cast<double>(c.bits);
        SCOPED_TRACE(c.printed);
        EXPECT_EQ(screen({{value, P}}), std::string(c.printed) + "\n" + (value > 190 ? "1 \n" : "0 \n"));
    }
}

TEST(Screening, KeepsEveryActivePowerRow)
{
    std::vector<Input> rows;
    std::string readings, flags;
    for (int i = 0; i < 100000; ++i) {
        const bool active = i % 5 < 2;
        rows.push_back({static_cast<double>(i % 400), active ? P : gbk_voltage});
        if (active) {
            readings += std::to_string(i % 400) + ".000000\n";
            flags += i % 400 > 190 ? "1 \n" : "0 \n";
        }
    }
    EXPECT_EQ(screen(rows), readings + flags);
}

// glibc's own printf, on values too many to keep as data.
TEST(Screening, PrintsGeneratedReadingsAsPrintfDoes)
{
#ifdef _WIN32
    GTEST_SKIP() << "the reference is glibc's printf; the replay covers the Windows build";
#endif
    std::mt19937_64 random(7);
    std::vector<double> values;
    for (int n = 0; n < 100000; ++n) {
        const auto k = static_cast<std::int64_t>(random() % 2000000000000000);
        std::uint64_t bits = random();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        values.insert(values.end(), {static_cast<double>(k % 100000) / 100, static_cast<double>(k) / 1e6,
                                     -static_cast<double>(k) / 1e7, static_cast<double>(k % 4096) / 128,
                                     static_cast<double>(k) / 1048576, 1e9 - static_cast<double>(k % 1000) / 1e6, any});
    }
    std::FILE *out = scratch_file();
    Report report(out);
    std::string expected;
    for (const double value : values) {
        report.reading(value);
        expected += lf(value) + "\n";
    }
    ASSERT_EQ(report.close(), 0);
    std::string got(expected.size() + 1, '\0');
    std::rewind(out);
    got.resize(std::fread(got.data(), 1, got.size(), out));
    std::fclose(out);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0, line = 0; i < got.size(); ++line) {
        const std::size_t end = expected.find('\n', i) + 1;
        ASSERT_EQ(got.substr(i, end - i), expected.substr(i, end - i)) << "line " << line;
        i = end;
    }
}

TEST(Screening, TellsAFailedWrite)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no /dev/full";
#endif
    std::FILE *full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    Report report(full);
    for (int i = 0; i < 100000; ++i)
        report.reading(i);
    EXPECT_EQ(report.close(), ENOSPC);
    std::fclose(full);
}

} // namespace
