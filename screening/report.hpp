#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/raw_output.hpp"

// The console report, written through one buffer in blocks that each reach
// out in one write, with the host's line ends. A block to a character
// device is cut to the size that one write to it may carry.
class Report {
public:
    // The most bytes that one block holds.
    static constexpr std::size_t block_size = std::size_t{1} << 16;

    explicit Report(std::FILE *out);
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // One line as printf("%lf\n") writes it to a text stream.
    void reading(double value);
    // One line as printf("%d \n") writes it to a text stream. Here, so that
    // the loop over the flags takes in the common ones.
    void flag(int value)
    {
        make_room();
        char *end = buf_ + used_;
        if (value == 0 || value == 1)
            *end++ = static_cast<char>('0' + value);
        else
            end = put_digits(end, value);
        *end++ = ' ';
        used_ = static_cast<std::size_t>(put_line_end(end) - buf_);
    }
    // Writes out what is buffered. Returns 0, or the errno value of the
    // first failed write.
    int close();

private:
    // Room for the longest line: 309 digits, sign, point, six decimals.
    static constexpr std::size_t longest_line = 320;

    void make_room()
    {
        if (capacity_ - used_ < longest_line)
            flush();
    }
    void flush();
    // The digits of a flag other than 0 and 1, out of the common path.
    static char *put_digits(char *out, int value);
    static char *put_line_end(char *out)
    {
        std::memcpy(out, line_end.data(), line_end.size());
        return out + line_end.size();
    }

    std::FILE *out_;
    std::size_t capacity_; // of buf_, for this out_
    char buf_[block_size];
    std::size_t used_ = 0;
    int error_ = 0;
};
