#include "reading.hpp"

#include <charconv>
#include <cstdlib>
#include <string>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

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
    if (plain_decimal(text)) {
        double value;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec == std::errc())
            return value;
    }
    const std::string copy(text); // strtod needs the terminating zero
    return std::strtod(copy.c_str(), nullptr);
}
