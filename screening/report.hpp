#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "platform/system_error.hpp"

// The console report, written through one buffer, each fill of which goes
// out in one write, with the host's line ends. For a character device the
// buffer is cut to the size that one write to it may carry.
class Report {
public:
    // The most bytes that the buffer holds.
    static constexpr std::size_t buffer_size = std::size_t{1} << 16;

    explicit Report(std::FILE *out);
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // One line for each value, as printf("%lf\n") writes it to a text stream.
    void readings(std::span<const double> values);
    // One line for each value, as printf("%d \n") writes it to a text stream.
    void flags(std::span<const std::int32_t> values);
    // Writes out what is buffered. Returns the failure of the first write
    // that failed; none when all went out.
    SystemError close();

    // A reading as its line writes it, without the line end.
    static std::string reading_text(double value);

private:
    // Room for the longest line: 309 digits, sign, point, six decimals.
    static constexpr std::size_t longest_line = 320;

    // The last place where a line may start: past it, fewer than
    // longest_line bytes are left in the buffer.
    char *last_line_start() { return buf_ + capacity_ - longest_line; }
    // Writes out the buffer up to out. Returns where the next line goes.
    char *write_buffer(char *out);
    void flush();
    // The lines of the values that the common paths do not write.
    static char *put_other_reading(char *out, double value);
    static char *put_other_flag(char *out, std::int32_t value);

    std::FILE *out_;
    std::size_t capacity_; // of buf_, for this out_
    char buf_[buffer_size];
    std::size_t used_ = 0;
    SystemError error_;
};
