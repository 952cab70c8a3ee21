#include "export_reader.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "block_classes.hpp"
#include "platform/stream_error.hpp"
#include "reading.hpp"

namespace {

using block_classes::block_size;

// Reads the export in one pass over its bytes, sixteen at a time: each
// block is classified into masks, then the walk of their set bits moves
// from token to token and, in a list, from item to item. The tokens are the
// runs of non-blank bytes; after the header, each pair of them is one row,
// taken from the second one's list.
class ExportScanner {
public:
    ExportScanner(std::FILE *in, std::size_t chunk)
        : in_(in), chunk_(chunk), size_(chunk), buf_(std::make_unique_for_overwrite<char[]>(size_ + block_size))
    {
        state_.rows = sample_count;
    }

    // Reads to the end of the input. Returns 0, or the errno value of a read error.
    int scan()
    {
        while (fill())
            walk(end_);
        // The last bytes, fewer than a block, with blanks after them that
        // end the last token.
        std::memset(buf_.get() + end_, ' ', block_size);
        walk(end_ + block_size);
        return error_;
    }

private:
    // Where the walk stands between blocks.
    struct State {
        unsigned blank_before = 1; // the input starts as if after a blank
        int skip = 2; // token starts before the next list: the header's, then each pair's first
        bool listening = false; // in a list that wants more items
        int item = 0;
        std::size_t item_start = 0;
        SampleRow *row = nullptr;
        std::size_t rows = 0;
    };

    // Walks every whole block from pos_ to end. Each block is classified
    // into masks: a token starts at a non-blank byte after a blank one and
    // ends at a blank byte after a non-blank one; in a list, a separator
    // ends an item, and so does the list's end. Outside a list only token
    // starts matter, inside one only separators and its end. The state is
    // held in locals meanwhile, clear of the stores into rows.
    void walk(std::size_t end)
    {
        State s = state_;
        const char *const buf = buf_.get();
        std::size_t pos = pos_;
        for (; end - pos >= block_size; pos += block_size) {
            const BlockClasses classes = block_classes::classify(buf + pos);
            const unsigned after_blank = (classes.blanks << 1 | s.blank_before) & 0xFFFF;
            s.blank_before = classes.blanks >> 15;
            const unsigned starts = ~classes.blanks & after_blank, ends = classes.blanks & ~after_blank;
            const unsigned stops = ends | classes.separators;
            unsigned todo = 0xFFFF; // the bytes of the block not yet walked
            for (;;) {
                if (!s.listening) {
                    unsigned next = starts & todo;
                    for (; s.skip > 0 && next != 0; --s.skip)
                        next &= next - 1;
                    if (next == 0)
                        break;
                    const unsigned at = first_bit(next);
                    // The row is filled where it lives, from its empty state.
                    s.row = &sample_rows.slot(s.rows++);
                    s.row->reading = 0.0;
                    std::memset(s.row->quantity, 0, sizeof s.row->quantity);
                    s.item = 0;
                    s.item_start = pos + at;
                    s.listening = true;
                    s.skip = 1;
                    todo = ~0u << at; // the list's first byte may end an item
                }
                const unsigned next = stops & todo;
                if (next == 0)
                    break;
                const unsigned at = first_bit(next);
                todo = ~1u << at;
                s.listening = end_item(s, pos + at, (ends >> at & 1) != 0);
            }
        }
        pos_ = pos;
        state_ = s;
        sample_count = s.rows;
    }

    static unsigned first_bit(unsigned mask) { return static_cast<unsigned>(std::countr_zero(mask)); }

    // Ends the item before at, where a separator or, when last, the list's
    // end is; empty items are not counted. Returns whether the list wants
    // more items.
    bool end_item(State &s, std::size_t at, bool last) const
    {
        if (at > s.item_start) {
            const std::string_view item(buf_.get() + s.item_start, at - s.item_start);
            if (++s.item == 2) {
                s.row->reading = to_reading(item);
            } else if (s.item == 5) {
                // A longer name is cut; it can never equal a shorter one.
                std::memcpy(s.row->quantity, item.data(), std::min(item.size(), sizeof s.row->quantity - 1));
                return false;
            }
        }
        s.item_start = at + 1;
        // A zero byte ends the list's text.
        return !last && buf_[at] != '\0';
    }

    // Reads until a whole block waits unwalked; false at the end of input
    // or on a read error.
    bool fill()
    {
        while (end_ - pos_ < block_size) {
            if (done_)
                return false;
            if (size_ - end_ < chunk_)
                make_room();
            const std::size_t got = std::fread(buf_.get() + end_, 1, chunk_, in_);
            const int read_error = stream_error();
            if (got == 0) {
                if (std::ferror(in_))
                    error_ = read_error;
                done_ = true;
                return false;
            }
            end_ += got;
        }
        return true;
    }

    // Makes room for a chunk after the bytes still needed: those not yet
    // walked, and the item that a list is in the middle of.
    void make_room()
    {
        const std::size_t keep = state_.listening ? state_.item_start : pos_, kept = end_ - keep;
        if (size_ - kept < chunk_) {
            size_ = kept + std::max(kept, chunk_);
            auto bigger = std::make_unique_for_overwrite<char[]>(size_ + block_size);
            std::memcpy(bigger.get(), buf_.get() + keep, kept);
            buf_ = std::move(bigger);
        } else {
            std::memmove(buf_.get(), buf_.get() + keep, kept);
        }
        pos_ -= keep;
        state_.item_start -= std::min(state_.item_start, keep);
        end_ = kept;
    }

    std::FILE *in_;
    std::size_t chunk_, size_;
    std::unique_ptr<char[]> buf_; // size_ bytes, and a block of blanks past the input's end
    std::size_t pos_ = 0, end_ = 0; // the next block to walk, the end of what was read
    bool done_ = false;
    int error_ = 0;

    State state_;
};

} // namespace

int read_samples(std::FILE *in, std::size_t chunk) { return ExportScanner(in, chunk).scan(); }

int load_samples(const char *path)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> in(std::fopen(path, "rb"), std::fclose);
    if (in == nullptr)
        return errno != 0 ? errno : EIO;
    return read_samples(in.get());
}
