#include "report.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/raw_output.hpp"
#include "platform/stream_error.hpp"

namespace {

// Below this magnitude a double lies within 0.12 millionths of any decimal
// that rounds to it, so "%f" prints that decimal when it has six places.
constexpr double millionths_limit = 1e9;

// Writes value as "%f" does when it is the double nearest to a whole number
// of millionths, the common case of a meter reading; nullptr otherwise.
char *put_millionths(char *out, double value)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude < millionths_limit))
        return nullptr;
    // Whole part and millionths apart, so that 32-bit integers hold both.
    auto whole = static_cast<std::int32_t>(magnitude);
    // Any rounding serves: the check below proves the candidate or refuses it.
    // NOLINTNEXTLINE(bugprone-incorrect-roundings)
    auto millionths = static_cast<std::int32_t>((magnitude - whole) * 1e6 + 0.5);
    if (millionths == 1000000) {
        ++whole;
        millionths = 0;
    }
    if ((whole * 1e6 + millionths) / 1e6 != magnitude)
        return nullptr;
    if (std::signbit(value))
        *out++ = '-';
    out = std::to_chars(out, out + 10, whole).ptr;
    char *point = out;
    out = std::to_chars(out, out + 8, millionths + 1000000).ptr;
    *point = '.'; // over the leading 1 that kept the fraction's zeros
    return out;
}

char *put_line_end(char *out)
{
    for (const char c : line_end)
        *out++ = c;
    return out;
}

} // namespace

Report::Report(std::FILE *out) : out_(out), capacity_(std::min(block_size, write_limit(out))) { write_through(out_); }

void Report::reading(double value)
{
    make_room();
    char *end = put_millionths(buf_ + used_, value);
    if (end == nullptr)
        end = std::to_chars(buf_ + used_, buf_ + sizeof buf_, value, std::chars_format::fixed, 6).ptr;
    end = put_line_end(end);
    used_ = static_cast<std::size_t>(end - buf_);
}

void Report::flag(int value)
{
    make_room();
    char *end = std::to_chars(buf_ + used_, buf_ + sizeof buf_, value).ptr;
    *end++ = ' ';
    end = put_line_end(end);
    used_ = static_cast<std::size_t>(end - buf_);
}

int Report::close()
{
    flush();
    if (std::fflush(out_) != 0 && error_ == 0)
        error_ = stream_error();
    return error_;
}

void Report::make_room()
{
    if (capacity_ - used_ < longest_line)
        flush();
}

void Report::flush()
{
    // After a failed write nothing more is written.
    if (error_ == 0 && std::fwrite(buf_, 1, used_, out_) != used_)
        error_ = stream_error();
    used_ = 0;
}
