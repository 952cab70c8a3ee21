#include "export_reader.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>

#include "byte_search.hpp"
#include "platform/stream_error.hpp"
#include "reading.hpp"

namespace {

using byte_search::is_space;

// Splits a stream into whitespace-separated tokens of any length. A token
// that runs past the end of the buffer is moved to its front and completed.
class TokenScanner {
public:
    TokenScanner(std::FILE *in, std::size_t chunk)
        : in_(in), chunk_(chunk), size_(chunk), buf_(std::make_unique_for_overwrite<char[]>(chunk))
    {
    }

    // The next token, or false at the end of input or on a read error.
    bool next(std::string_view &token)
    {
        for (;;) {
            while (pos_ < end_ && is_space(buf_[pos_]))
                ++pos_;
            if (pos_ < end_)
                break;
            pos_ = end_ = 0;
            if (!refill())
                return false;
        }

        std::size_t start = pos_;
        for (;;) {
            pos_ = byte_search::find_space({buf_.get(), end_}, pos_);
            if (pos_ < end_)
                break;
            keep_from(start);
            start = 0;
            if (!refill())
                break;
        }
        token = {buf_.get() + start, pos_ - start};
        return true;
    }

    int error() const { return error_; }

private:
    // Moves [start, end) to the front, with room for another chunk after it.
    void keep_from(std::size_t start)
    {
        const std::size_t kept = end_ - start;
        if (size_ - kept < chunk_) {
            size_ = kept + std::max(kept, chunk_);
            auto bigger = std::make_unique_for_overwrite<char[]>(size_);
            std::memcpy(bigger.get(), buf_.get() + start, kept);
            buf_ = std::move(bigger);
        } else {
            std::memmove(buf_.get(), buf_.get() + start, kept);
        }
        pos_ = end_ = kept;
    }

    // Reads more bytes after end_; false at the end of input or on error.
    bool refill()
    {
        if (done_)
            return false;
        const std::size_t got = std::fread(buf_.get() + end_, 1, std::min(chunk_, size_ - end_), in_);
        const int read_error = stream_error();
        if (got == 0) {
            if (std::ferror(in_))
                error_ = read_error;
            done_ = true;
            return false;
        }
        end_ += got;
        return true;
    }

    std::FILE *in_;
    std::size_t chunk_, size_, pos_ = 0, end_ = 0;
    std::unique_ptr<char[]> buf_;
    bool done_ = false;
    int error_ = 0;
};

// Puts item number item of a list into row; true when no later item matters.
bool take_item(SampleRow &row, int item, std::string_view text)
{
    if (item == 2) {
        row.reading = to_reading(text);
    } else if (item == 5) {
        // A longer name is cut; it can never equal a shorter one.
        std::memcpy(row.quantity, text.data(), std::min(text.size(), sizeof row.quantity - 1));
        return true;
    }
    return false;
}

} // namespace

SampleRow parse_list(std::string_view list)
{
    SampleRow row{};
    int item = 0;
    std::size_t start = 0;
    // Items end at commas, and the whole text at a zero byte.
    for (std::size_t block = 0; block < list.size(); block += 16)
        for (unsigned ends = byte_search::commas_or_zeros(list, block); ends != 0; ends &= ends - 1) {
            const std::size_t end = block + static_cast<std::size_t>(std::countr_zero(ends));
            if (end > start && take_item(row, ++item, {list.data() + start, end - start}))
                return row;
            if (list[end] == '\0')
                return row;
            start = end + 1;
        }
    if (start < list.size())
        take_item(row, ++item, {list.data() + start, list.size() - start});
    return row;
}

int read_samples(std::FILE *in, std::size_t chunk)
{
    TokenScanner tokens(in, chunk);
    std::string_view first, list;
    if (tokens.next(first)) // the header
        while (tokens.next(first) && tokens.next(list)) {
            sample_rows.store(sample_count, parse_list(list));
            ++sample_count;
        }
    return tokens.error();
}

int load_samples(const char *path)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> in(std::fopen(path, "rb"), std::fclose);
    if (in == nullptr)
        return errno != 0 ? errno : EIO;
    return read_samples(in.get());
}
