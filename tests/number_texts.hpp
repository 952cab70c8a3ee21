/*
 * Turns draws from one shared generator into texts that strain the parsing and rounding of decimal
 * and hex numbers. number_text is the entry: it picks a family of texts, fills it in through the
 * helpers above it, then may put a sign in front and a tail behind. The generator goes by
 * reference throughout, so a seed repeats its texts only while the number and order of draws stay
 * the same. A text may be empty or hold a blank, as "nan(x y)" does, which splits a token once
 * written into an export.
 */
#pragma once

// Reading texts of every shape that strtod tells apart, from a seeded
// generator. Host tools only: the halfway points need x87's long double.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace number_texts {

// n must not be 0, since it is the divisor; the result runs from 0 to n - 1.
inline std::size_t below(std::mt19937_64 &random, std::size_t n) { return static_cast<std::size_t>(random() % n); }

inline const std::string &pick(std::mt19937_64 &random, const std::vector<std::string> &from)
{
    return from[below(random, from.size())];
}

inline std::string digits(std::mt19937_64 &random, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += static_cast<char>('0' + below(random, 10));
    return text;
}

inline std::string any_case(std::mt19937_64 &random, std::string text)
{
    // The draw comes first in the condition, so each character uses one, even a digit or a
    // parenthesis that cannot change.
    for (char &c : text)
        if (random() % 2 != 0 && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// A double of any finite magnitude, normal or subnormal.
inline double any_finite(std::mt19937_64 &random)
{
    for (;;) {
        // Clearing the top bit leaves the value without a sign. An exponent field of all ones is
        // an infinity or a NaN, and the loop draws again.
        const std::uint64_t bits = random() & ~(std::uint64_t{1} << 63);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value))
            return value;
    }
}

// The exact decimal of the point halfway between value and the double above
// it (2^1024 above DBL_MAX), which a long double holds. nudge -1 or +1 takes
// the long double just below or above that point.
inline std::string halfway(double value, int nudge)
{
    const double next = std::nextafter(value, HUGE_VAL);
    // Above DBL_MAX the next double is infinity, so the gap is taken from the double below
    // instead. For 1.0 the gap is 2^-52 and the midpoint 1 + 2^-53.
    const long double gap = std::isinf(next) ? value - std::nextafter(value, 0.0) : next - value;
    long double mid = value + gap / 2;
    if (nudge != 0)
        mid = std::nextafter(mid, nudge > 0 ? HUGE_VALL : 0.0L);
    char text[1400];
    // Past 1e17 a midpoint is a whole number and its neighbours need few decimals, so fixed
    // notation serves, with at most 309 digits before the point. Smaller values get 781
    // significant digits, enough for the exact midpoint of two subnormals.
    std::snprintf(text, sizeof text, value > 1e17 ? "%.10Lf" : "%.780Le", mid);
    return text;
}

inline std::string hex_text(std::mt19937_64 &random)
{
    // clang-format off
    static const std::vector<std::string> fixed = {
        "0x",        "0X",     "0x.",    "0x.p1",    "0xp3",      "0xg",        "0x1p",       "0x1P+",
        "0x1p-",     "0x.8",   "0x8.",   "0x1p-1074", "0x1p-1075", "0x1.8p-1075", "0x1p-1076",  "0x1.fffffffffffff8p1023",
        "0x1.fffffffffffff7ffp1023", "0x1p1024", "0x0.0000000000001p-1022", "0x1.0000000000000800000001p0",
        "0x1.00000000000008p0", "0x1.00000000000018p0", "0x0p99999999999", "0x1p-99999999999", "0x1p99999999999",
    };
    // clang-format on
    if (random() % 3 == 0)
        return pick(random, fixed);
    static const char hex[] = "0123456789abcdefABCDEF";
    std::string text = random() % 2 != 0 ? "0x" : "0X";
    // Either count can be 0, which leaves a bare "0x" or "0x."; together they reach 46 digits, far
    // more than the 53 bits of a double, so rounding is exercised.
    const std::size_t before = below(random, 24), after = below(random, 24);
    for (std::size_t i = 0; i < before; ++i)
        text += hex[below(random, 22)];
    if (random() % 2 != 0) {
        text += '.';
        for (std::size_t i = 0; i < after; ++i)
            text += hex[below(random, 22)];
    }
    if (random() % 3 != 0)
        text += (random() % 2 != 0 ? "p" : "P") + std::string(random() % 2 != 0 ? "-" : "") +
                std::to_string(below(random, 2200));
    return text;
}

// One reading text, possibly with a sign and trailing bytes.
inline std::string number_text(std::mt19937_64 &random)
{
    // clang-format off
    static const std::vector<std::string> odd = {
        "",   "-",     "+",    "--",   "-+",    "+-",   "-abc", "+x",  "-n",   "--1",  "++1",  ".",   "-.",
        "+.", ".e5",   "e5",   "1e",   "1e+",   "1E-",  "2.5ex", "5.",  ".5",   "1e400", "1e-400", "4.9e-324",
        "2.4e-324", "2.5e-324", "1e0000000000000000000000000000000000308", "0.1e99999999999999999999",
        "1e-99999999999999999999", "00000000000000000000000000000001.5", "1.7976931348623157e308",
        "1.7976931348623158e308", "1.7976931348623159e308", "2.2250738585072011e-308", "2.2250738585072014e-308",
    };
    // clang-format on
    static const std::vector<std::string> specials = {"inf",      "infinity", "infin",      "in",   "nan",
                                                      "nan()",    "nan(123)", "nan(abc_9)", "nan(", "nan(1",
                                                      "nan(x y)", "n",        "nanx"};
    static const std::vector<std::string> tails = {"kW", "x", "e", "e+", ".", "..", "0x", "\xD3\xD0", "\xB9\xA6", "-1"};
    std::string text;
    switch (below(random, 12)) {
    case 0:
        text = pick(random, odd);
        break;
    case 1:
        text = hex_text(random);
        break;
    case 2:
        text = any_case(random, pick(random, specials));
        break;
    case 3: // subnormals
        text = std::to_string(below(random, 10)) + "." + digits(random, below(random, 20)) + "e-" +
               std::to_string(300 + below(random, 30));
        break;
    case 4: { // halfway points, and just beside them
        // Random bits would hardly ever land on DBL_MAX, so one draw in four starts there or a few
        // doubles below it, where rounding decides between a finite value and overflow.
        const double value = random() % 4 == 0 ? DBL_MAX * (1 - static_cast<double>(below(random, 3)) * DBL_EPSILON)
                                               : any_finite(random);
        text = halfway(value, static_cast<int>(below(random, 3)) - 1);
        break;
    }
    case 5: // 16 to 20 digits and an exponent of up to 22
        // A double holds whole numbers exactly up to 2^53, which has 16 digits, and powers of ten
        // up to 10^22.
        text = digits(random, 16 + below(random, 5)) + (random() % 2 != 0 ? "e" : "E") +
               (random() % 3 == 0 ? "-" : "") + std::to_string(below(random, 23));
        break;
    case 6: { // 300 to 1,200 digits
        const std::size_t count = 300 + below(random, 901), point = below(random, count);
        text = digits(random, count);
        text.insert(point, ".");
        break;
    }
    case 7: // near the threshold
        // 189. followed by seventeen nines lies closer to 190 than to the double below it, so it
        // converts to 190 itself.
        text = "1" + std::string(random() % 2 != 0 ? "89." : "90.") +
               std::string(below(random, 18), random() % 2 != 0 ? '9' : '0') + digits(random, below(random, 3));
        break;
    case 8: // the largest exponents
        text = digits(random, 1 + below(random, 3)) + "e" + (random() % 2 != 0 ? "-" : "") +
               std::to_string(300 + below(random, 40));
        break;
    default: // what a meter writes
        text = std::to_string(below(random, 1000)) + (random() % 4 != 0 ? "." + digits(random, below(random, 7)) : "");
        break;
    }
    // The sign goes on even where the text has one, so "-" can become "+-".
    if (random() % 3 == 0)
        text = (random() % 2 != 0 ? "-" : "+") + text;
    // A tail can also extend the number: "1e" with "-1" behind it reads as 0.1, while "12" with
    // "e+" still reads as 12.
    if (random() % 5 == 0)
        text += pick(random, tails);
    return text;
}

} // namespace number_texts
