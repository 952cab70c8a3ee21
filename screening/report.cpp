#include "report.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/raw_output.hpp"
#include "platform/system_error.hpp"

namespace {

// Below this magnitude a double lies within 0.12 millionths of any decimal
// that rounds to it, so "%f" prints that decimal when it has six places.
constexpr double millionths_limit = 1e9;

// 0 to 999 written out, each in a word of four bytes: with leading zeros
// in three, and without them, their count in the last byte.
struct Triples {
    std::array<std::array<char, 4>, 1000> padded, bare;
};

constexpr Triples triples = [] {
    Triples t{};
    for (std::size_t i = 0; i < 1000; ++i) {
        const char digits[3] = {static_cast<char>('0' + i / 100), static_cast<char>('0' + i / 10 % 10),
                                static_cast<char>('0' + i % 10)};
        const std::size_t size = i >= 100 ? 3 : i >= 10 ? 2 : 1;
        for (std::size_t j = 0; j < 3; ++j)
            t.padded[i][j] = digits[j];
        for (std::size_t j = 0; j < size; ++j)
            t.bare[i][j] = digits[3 - size + j];
        t.bare[i][3] = static_cast<char>(size);
    }
    return t;
}();

// Each of these writes four bytes, of which those past its digits are
// overwritten by what follows on the line.

// Three digits of value, below 1000, leading zeros included.
char *put_three_digits(char *out, std::uint32_t value)
{
    std::memcpy(out, triples.padded[value].data(), 4);
    return out + 3;
}

// The digits of value, below 1000, with no leading zeros.
char *put_below_thousand(char *out, std::uint32_t value)
{
    std::memcpy(out, triples.bare[value].data(), 4);
    return out + triples.bare[value][3];
}

// The decimal digits of value, below 10^9, three at a time after the first.
char *put_whole(char *out, std::uint32_t value)
{
    if (value < 1000)
        return put_below_thousand(out, value);
    if (value < 1000000)
        return put_three_digits(put_below_thousand(out, value / 1000), value % 1000);
    out = put_three_digits(put_below_thousand(out, value / 1000000), value / 1000 % 1000);
    return put_three_digits(out, value % 1000);
}

// The six digits of value, below 10^6, leading zeros included.
char *put_six_digits(char *out, std::uint32_t value)
{
    return put_three_digits(put_three_digits(out, value / 1000), value % 1000);
}

char *put_line_end(char *out)
{
    std::memcpy(out, line_end.data(), line_end.size());
    return out + line_end.size();
}

// Writes value as "%f" does when it is the double nearest to a whole number
// of millionths, the common case of a meter reading; nullptr otherwise.
char *put_millionths(char *out, double value)
{
    const bool negative = std::signbit(value);
    const double magnitude = negative ? -value : value;
    if (!(magnitude < millionths_limit))
        return nullptr;
    // Whole part and millionths apart, each below 2^31, so that the signed
    // 32-bit conversions of every host take them.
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
    if (negative)
        *out++ = '-';
    out = put_whole(out, static_cast<std::uint32_t>(whole));
    *out++ = '.';
    return put_six_digits(out, static_cast<std::uint32_t>(millionths));
}

} // namespace

Report::Report(std::FILE *out) : out_(out), capacity_(std::min(buffer_size, write_limit(out))) { write_through(out_); }

void Report::readings(std::span<const double> values)
{
    char *out = buf_ + used_, *const last = last_line_start();
// Two lines a turn of the loop: fewer of its compares and branches a line.
#pragma GCC unroll 2
    for (const double value : values) {
        if (out > last)
            out = write_buffer(out);
        char *end = put_millionths(out, value);
        if (end == nullptr)
            end = put_other_reading(out, value);
        out = put_line_end(end);
    }
    used_ = static_cast<std::size_t>(out - buf_);
}

void Report::flags(std::span<const std::int32_t> values)
{
    // The lines of 0 and 1, each stored as one word, of which the bytes
    // past the line are overwritten by the next one.
    static constexpr std::size_t line_size = 2 + line_end.size();
    static_assert(line_size <= 4);
    static constexpr auto lines = [] {
        std::array<std::array<char, 4>, 2> words{};
        for (std::size_t flag = 0; flag < 2; ++flag) {
            words[flag][0] = static_cast<char>('0' + flag);
            words[flag][1] = ' ';
            for (std::size_t i = 0; i < line_end.size(); ++i)
                words[flag][2 + i] = line_end[i];
        }
        return words;
    }();
    char *out = buf_ + used_, *const last = last_line_start();
// Four lines a turn of the loop: fewer of its compares and branches a line.
#pragma GCC unroll 4
    for (const std::int32_t value : values) {
        if (out > last)
            out = write_buffer(out);
        if (value == 0 || value == 1) {
            std::memcpy(out, lines[static_cast<std::size_t>(value)].data(), 4);
            out += line_size;
        } else {
            out = put_other_flag(out, value);
        }
    }
    used_ = static_cast<std::size_t>(out - buf_);
}

char *Report::put_other_reading(char *out, double value)
{
    return std::to_chars(out, out + longest_line, value, std::chars_format::fixed, 6).ptr;
}

std::string Report::reading_text(double value)
{
    // The common path's text is this one's, only faster.
    char line[longest_line];
    return {line, put_other_reading(line, value)};
}

char *Report::put_other_flag(char *out, std::int32_t value)
{
    out = std::to_chars(out, out + 11, value).ptr;
    *out++ = ' ';
    return put_line_end(out);
}

SystemError Report::close()
{
    flush();
    clear_system_error();
    if (std::fflush(out_) != 0 && !error_)
        error_ = last_system_error();
    return error_;
}

char *Report::write_buffer(char *out)
{
    used_ = static_cast<std::size_t>(out - buf_);
    flush();
    return buf_;
}

void Report::flush()
{
    // After a failed write nothing more is written.
    if (!error_) {
        clear_system_error();
        if (std::fwrite(buf_, 1, used_, out_) != used_)
            error_ = last_system_error();
    }
    used_ = 0;
}
