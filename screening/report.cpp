#include "report.hpp"

#include <cerrno>
#include <charconv>

void Report::reading(double value)
{
    make_room();
    char *end = std::to_chars(buf_ + used_, buf_ + sizeof buf_, value, std::chars_format::fixed, 6).ptr;
    *end++ = '\n';
    used_ = static_cast<std::size_t>(end - buf_);
}

void Report::flag(int value)
{
    make_room();
    char *end = std::to_chars(buf_ + used_, buf_ + sizeof buf_, value).ptr;
    *end++ = ' ';
    *end++ = '\n';
    used_ = static_cast<std::size_t>(end - buf_);
}

int Report::close()
{
    flush();
    if (std::fflush(out_) != 0 && error_ == 0)
        error_ = errno != 0 ? errno : EIO;
    return error_;
}

void Report::make_room()
{
    if (sizeof buf_ - used_ < longest_line)
        flush();
}

void Report::flush()
{
    // After a failed write nothing more is written.
    if (error_ == 0 && std::fwrite(buf_, 1, used_, out_) != used_)
        error_ = errno != 0 ? errno : EIO;
    used_ = 0;
}
