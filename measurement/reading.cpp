#include "reading.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include <fast_float/fast_float.h>

// Every conversion here is compiled with the program's own flags: the
// platform's strtod and the prebuilt from_chars round differently on i686.
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A meter writes readings such as 195.23. With at most 15 digits, the digits
// as an integer and the power of ten are both exact doubles, so one division
// rounds as strtod does. The digits are taken as two 32-bit halves.
std::optional<double> short_decimal(std::string_view s)
{
    const bool negative = !s.empty() && s.front() == '-';
    s.remove_prefix(negative);
    std::uint32_t head = 0, tail = 0; // the first nine digits, and the rest
    int count = 0;
    std::size_t point = std::string_view::npos;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto digit = static_cast<std::uint32_t>(s[i] - '0'); // other bytes wrap to 10 or more
        if (digit < 10) {
            if (count++ < 9)
                head = head * 10 + digit;
            else
                tail = tail * 10 + digit;
        } else if (s[i] == '.' && point == std::string_view::npos) {
            point = i;
        } else {
            return std::nullopt;
        }
    }
    if (count == 0 || count > 15)
        return std::nullopt;
    const std::size_t decimals = point == std::string_view::npos ? 0 : s.size() - point - 1;
    const int tail_digits = count > 9 ? count - 9 : 0;
    const double digits =
        static_cast<std::int32_t>(head) * meter_reading::powers_of_ten[tail_digits] + static_cast<std::int32_t>(tail);
    const double value = digits / meter_reading::powers_of_ten[decimals];
    return negative ? -value : value;
}

int hex_digit(char c)
{
    if (is_digit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The double nearest to mantissa * 2^exponent, ties to even; sticky tells
// that nonzero bits below the mantissa were dropped.
double round_binary(std::uint64_t mantissa, std::int64_t exponent, bool sticky)
{
    if (mantissa == 0)
        return 0.0;
    const std::int64_t top = exponent + static_cast<int>(std::bit_width(mantissa)) - 1; // weight of the leading bit
    if (top > 1023)
        return HUGE_VAL;
    std::int64_t lsb = std::max<std::int64_t>(top - 52, -1074); // weight of the last bit kept
    std::uint64_t kept;
    if (lsb <= exponent) {
        kept = mantissa << (exponent - lsb);
    } else {
        const std::int64_t drop = lsb - exponent;
        bool half, below;
        if (drop >= 64) {
            kept = 0;
            half = drop == 64 && mantissa >> 63 != 0;
            below = drop == 64 ? mantissa << 1 != 0 : true;
        } else {
            kept = mantissa >> drop;
            half = (mantissa >> (drop - 1) & 1) != 0;
            below = (mantissa & ((std::uint64_t{1} << (drop - 1)) - 1)) != 0;
        }
        if (half && (below || sticky || (kept & 1) != 0))
            ++kept;
        if (kept == std::uint64_t{1} << 53) {
            kept >>= 1;
            ++lsb;
        }
    }
    if (lsb + 52 > 1023)
        return HUGE_VAL;
    // A normal number's leading bit carries into the exponent field.
    const std::uint64_t bits = (static_cast<std::uint64_t>(lsb + 1074) << 52) + kept;
    return std::bit_cast<double>(bits);
}

// The binary exponent of hex text whose digits end at its p, if s is one:
// "p", an optional sign and decimal digits; 0 otherwise.
std::int64_t binary_exponent(std::string_view s)
{
    if (s.size() < 2 || (s[0] != 'p' && s[0] != 'P'))
        return 0;
    std::size_t j = 1;
    const bool negative = s[j] == '-';
    j += s[j] == '-' || s[j] == '+';
    // Past 2^30 every value is 0 or infinite, so larger ones need no digits.
    constexpr std::int64_t limit = std::int64_t{1} << 30;
    std::int64_t binary = 0;
    for (; j < s.size() && is_digit(s[j]); ++j)
        binary = std::min(binary * 10 + (s[j] - '0'), limit);
    return negative ? -binary : binary;
}

// The magnitude of hex text after its "0x", as glibc's strtod reads it:
// digits with an optional point, then an optional binary exponent; 0 when
// no digit follows.
double hex_magnitude(std::string_view s)
{
    std::uint64_t mantissa = 0;
    std::int64_t exponent = 0;
    bool sticky = false, point = false, any_digit = false;
    std::size_t i = 0;
    for (; i < s.size(); ++i) {
        const int digit = hex_digit(s[i]);
        if (digit < 0) {
            if (s[i] != '.' || point)
                break;
            point = true;
            continue;
        }
        any_digit = true;
        if (mantissa >> 60 == 0) {
            mantissa = mantissa * 16 + static_cast<unsigned>(digit);
            exponent -= point ? 4 : 0;
        } else {
            sticky |= digit != 0;
            exponent += point ? 0 : 4;
        }
    }
    if (!any_digit)
        return 0.0;
    return round_binary(mantissa, exponent + binary_exponent(s.substr(i)), sticky);
}

// Every other text. Apart from short_decimal, so that the common path keeps
// clear of this one's registers and stack.
[[gnu::noinline]] std::optional<double> any_reading(std::string_view text)
{
    // strtod takes one sign, '+' included; fast_float takes no '+'.
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    if (text.empty() || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    double value = 0.0;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        value = hex_magnitude(text.substr(2));
    else if (fast_float::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace

std::optional<double> to_number(std::string_view text)
{
    if (const std::optional<double> value = short_decimal(text))
        return value;
    return any_reading(text);
}
