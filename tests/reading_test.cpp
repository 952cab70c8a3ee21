#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "bytes.hpp"
#include "measurement/reading.hpp"

namespace {

// Same double as strtod, bit for bit; NaNs by sign only.
void expect_same_as_strtod(const std::string &text)
{
    SCOPED_TRACE("text: " + text.substr(0, 60));
    const double expected = std::strtod(text.c_str(), nullptr);
    const double got = to_reading(text);
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(got));
        EXPECT_EQ(std::signbit(expected), std::signbit(got));
        return;
    }
    EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << lf(got) << " != " << lf(expected);
}

TEST(Reading, ConvertsAsStrtod)
{
    const char *const texts[] = {
        "195.2", "190", "190.000001", "-3e2", "12.5kW", "abc", "", ".", "-", "-.", "+", "+5", "+-5", "-+5",
        ".5", "-.5", "5.", "-0", "0", "00012.50", "1e", "1e+", "1.5e+3", "1.5E-3x", "1e400", "-1e400",
        "1e-400", "-1e-400", "1e-310", "4.9e-324", "2.4e-324", "1.7976931348623157e308", "1.7976931348623159e308",
        "0x1A", "-0X1p4", "0x", "0xg", "0x.8", "+0x10", "0x1p-1080", "inf", "INF", "-Inf", "infinity",
        "INFINITYx", "infin", "nan", "-nan", "NaN", "nan(123)", "nan(abc_9)", "nan(", "nan()x", "in", "n",
        "2.2250738585072011e-308", "9007199254740993", "0.1e99999999999999999999",
        "0.00000000000000000000000000000000000000000000000000000000000000000001e68",
    };
    for (const char *text : texts)
        expect_same_as_strtod(text);
}

TEST(Reading, LongNumbersRoundAsStrtod)
{
    const std::string digits400(400, '7');
    const std::string halfway = "9007199254740993" + std::string(380, '0') + "1e-380";
    const std::string tiny = "0." + std::string(330, '0') + "247032822920623272088284396434110686182529901307162382212792841250337753635104375932649918180817996189898282347722858865463328355177969898199387398005390939063150356595155702263922908583924491051844359318028499365361525003193704576782492193656236698636584807570015857692699037063119282795585513329278343384093519780155312465972635795746227664652728272200563740064854999770965994704540208281662262378573934507363390079677619305775067401763246736009689513405355374585166611342237666786041621596804619144672918403005300575308490487653917113865916462395249126236538818796362393732804238910186723484976682350898633885879256283027559956575244555072551893136908362547791869486679949683240497058210285131854513962138377228261454376934125320985913276672363281255";
    for (const std::string &text : {digits400, "-" + digits400, "0." + digits400, halfway, tiny})
        expect_same_as_strtod(text);
}

TEST(Reading, GeneratedDecimalsConvertAsStrtod)
{
    std::mt19937_64 random(42);
    for (int n = 0; n < 200000; ++n) {
        const int digits = 1 + static_cast<int>(random() % 18);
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
