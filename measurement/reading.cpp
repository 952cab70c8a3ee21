#include "reading.hpp"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A meter writes readings such as 195.23. With at most 15 digits, the digits
// as an integer and the power of ten are both exact doubles, so one division
// rounds as strtod does.
std::optional<double> short_decimal(std::string_view s)
{
    static constexpr double powers_of_ten[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = !s.empty() && s.front() == '-';
    s.remove_prefix(negative);
    std::uint64_t digits = 0;
    int count = 0, decimals = 0;
    bool point = false;
    for (const char c : s) {
        if (is_digit(c)) {
            digits = digits * 10 + static_cast<unsigned>(c - '0');
            ++count;
            decimals += point;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (count == 0 || count > 15)
        return std::nullopt;
    const double value = static_cast<double>(digits) / powers_of_ten[decimals];
    return negative ? -value : value;
}

// from_chars agrees with strtod on plain decimal text; it takes no '+',
// no hex, and leaves the value untouched when it is out of range.
bool plain_decimal(std::string_view s)
{
    if (!s.empty() && s.front() == '-')
        s.remove_prefix(1);
    if (s.empty() || !(is_digit(s[0]) || s[0] == '.'))
        return false;
    return !(s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'));
}

} // namespace

double to_reading(std::string_view text)
{
    if (const std::optional<double> value = short_decimal(text))
        return *value;
    if (plain_decimal(text)) {
        double value;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec == std::errc())
            return value;
    }
    const std::string copy(text); // strtod needs the terminating zero
    return std::strtod(copy.c_str(), nullptr);
}
