/*
 * Checks two conversions of text to a double, to_reading and to_padded_reading, bit for bit
 * against glibc results. One test replays the stored cases and the other compares generated
 * decimals with the running strtod. Both also convert each text inside a Padded, so that reading
 * past either end of the view would change the result.
 */
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "bytes.hpp"
#include "glibc_cases.hpp"
#include "measurement/reading.hpp"

namespace {

// Text with bytes before and after it that a conversion must not take:
// digits and points.
struct Padded {
    explicit Padded(std::string_view text) : bytes("9.9.9.9." + std::string(text) + "9.9.9.9.9.9.9.9.") {}
    // Drops the 8 bytes before and the 16 after: "1.5" makes 27 bytes, and 27 - 24 leaves 3. The
    // view points into bytes, so the Padded must outlive it.
    std::string_view text() const { return std::string_view(bytes).substr(8, bytes.size() - 24); }
    std::string bytes;
};

// Same double as strtod, bit for bit, both ways.
void expect_same_as_strtod(const std::string &text)
{
    SCOPED_TRACE("text: " + text.substr(0, 60));
    // Bits tell -0.0 from 0.0, which == would not.
    const auto expected = std::bit_cast<std::uint64_t>(std::strtod(text.c_str(), nullptr));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(to_reading(text)), expected);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(to_padded_reading(Padded(text).text(), [] {})), expected) << "padded";
}

TEST(Reading, ConvertsAsGlibc)
{
    for (const GlibcCase &c : glibc_cases) {
        SCOPED_TRACE(std::string("text: ") + std::string(c.text).substr(0, 60));
        const Padded padded(c.text);
        bool no_number = false;
        const double padded_reading = to_padded_reading(padded.text(), [&] { no_number = true; });
        EXPECT_EQ(to_number(c.text).has_value(), c.number);
        // The callback is due for a NaN too, even where to_number has a value.
        EXPECT_EQ(no_number, !c.number || std::isnan(std::bit_cast<double>(c.bits))) << "told no number";
        for (const double got : {to_reading(c.text), padded_reading}) {
            const auto bits = std::bit_cast<std::uint64_t>(got);
            if (std::isnan(std::bit_cast<double>(c.bits))) {
                EXPECT_TRUE(std::isnan(got));
                EXPECT_EQ(bits >> 63, c.bits >> 63) << "the sign of a NaN";
            } else {
                EXPECT_EQ(bits, c.bits) << c.printed << " wanted, got " << std::hex << bits;
            }
        }
    }
}

// glibc's own strtod, on texts too many to keep as data.
TEST(Reading, GeneratedDecimalsConvertAsStrtod)
{
#ifdef _WIN32
    GTEST_SKIP() << "the reference is glibc's strtod; the replay covers the Windows build";
#endif
    // The fixed seed gives the same texts on each run, so a failure repeats.
    std::mt19937_64 random(42);
    for (int n = 0; n < 200000; ++n) {
        const int digits = 1 + static_cast<int>(random() % 18);
        // Ranges from -1, no point, to digits, a trailing one: 3 digits give -1 to 3.
        const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 2)) - 1;
        std::string text = random() % 4 == 0 ? "-" : "";
        for (int i = 0; i < digits; ++i) {
            if (i == point)
                text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        if (point == digits)
            text += '.';
        expect_same_as_strtod(text);
    }
}

} // namespace
