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
    // ends at a blank byte after a non-blank one. Outside a list only token
    // starts matter; a list is taken whole where it can be, otherwise one
    // separator at a time. The state is held in locals meanwhile, clear of
    // the stores into rows.
    void walk(std::size_t end)
    {
        State s = state_;
        const char *const buf = buf_.get();
        std::size_t pos = pos_;
        while (end - pos >= block_size) {
            const unsigned blanks = block_classes::classify(buf + pos).blanks;
            const unsigned after_blank = (blanks << 1 | s.blank_before) & 0xFFFF;
            s.blank_before = blanks >> 15;
            std::size_t next_block = pos + block_size;
            // The rare lists go the slow way, with the state handed over in state_.
            const auto walk_slowly_from = [&](unsigned todo) {
                state_ = s;
                walk_slowly(pos, after_blank, todo);
                s = state_;
            };
            if (s.listening) {
                walk_slowly_from(0xFFFF);
            } else {
                for (unsigned next = ~blanks & after_blank; next != 0; next &= next - 1) {
                    if (s.skip > 0) {
                        --s.skip;
                        continue;
                    }
                    const unsigned at = first_bit(next);
                    if (const std::size_t list_end = start_list(s, pos + at)) {
                        // On from the blank that ends the list.
                        next_block = list_end;
                        s.blank_before = 0;
                    } else {
                        walk_slowly_from(~0u << at);
                    }
                    break;
                }
            }
            pos = next_block;
        }
        pos_ = pos;
        state_ = s;
        sample_count = s.rows;
    }

    // Starts the row of the list at start, filled where it lives from its
    // empty state. Returns where the list ends when it was taken whole, or
    // 0 when it is left listening for its items.
    std::size_t start_list(State &s, std::size_t start) const
    {
        s.row = &sample_rows.slot(s.rows++);
        s.row->reading = 0.0;
        std::memset(s.row->quantity, 0, sizeof s.row->quantity);
        s.skip = 1;
        if (const std::size_t end = take_short_list(start, *s.row))
            return end;
        s.item = 0;
        s.item_start = start;
        s.listening = true;
        return 0;
    }

    // Walks the bytes in todo of the block at pos one event at a time, for
    // a list that cannot be taken whole: in it, a separator ends an item,
    // and so does the list's end.
    [[gnu::noinline]] void walk_slowly(std::size_t pos, unsigned after_blank, unsigned todo)
    {
        State &s = state_;
        const BlockClasses classes = block_classes::classify(buf_.get() + pos);
        const unsigned starts = ~classes.blanks & after_blank, ends = classes.blanks & ~after_blank;
        const unsigned stops = ends | classes.separators;
        for (;;) {
            if (!s.listening) {
                unsigned next = starts & todo;
                for (; s.skip > 0 && next != 0; --s.skip)
                    next &= next - 1;
                if (next == 0)
                    break;
                const unsigned at = first_bit(next);
                // The list's first byte may end an item.
                todo = start_list(s, pos + at) != 0 ? ~1u << at : ~0u << at;
                continue;
            }
            const unsigned next = stops & todo;
            if (next == 0)
                break;
            const unsigned at = first_bit(next);
            todo = ~1u << at;
            s.listening = end_item(s, pos + at, (ends >> at & 1) != 0);
        }
    }

    // Fills row from the list that starts at start when the list ends
    // within 32 bytes and holds no zero byte, as a meter writes it: its
    // items are the runs of bytes that are neither blank nor separators
    // before its first blank, found all at once in masks of those bytes.
    // Returns where the list ends, or 0 when it is not such a list.
    std::size_t take_short_list(std::size_t start, SampleRow &row) const
    {
        // The window, and the 16 bytes from any item in it that
        // to_padded_reading reads.
        if (end_ - start < std::size_t{3} * block_size)
            return 0;
        const char *const list = buf_.get() + start;
        const BlockClasses low = block_classes::classify(list), high = block_classes::classify(list + block_size);
        const unsigned blanks = low.blanks | high.blanks << block_size;
        if (blanks == 0)
            return 0;
        const unsigned inside = (blanks & -blanks) - 1;
        if (((low.zeros | high.zeros << block_size) & inside) != 0)
            return 0;
        const unsigned content = inside & ~(low.separators | high.separators << block_size);
        // An item's first and last bytes; the lowest bit of each is the next item's.
        unsigned firsts = content & ~(content << 1), lasts = content & ~(content >> 1);
        const auto next_item = [&] {
            firsts &= firsts - 1;
            lasts &= lasts - 1;
        };
        const auto item = [&] {
            const unsigned first = first_bit(firsts);
            return std::string_view(list + first, first_bit(lasts) - first + 1);
        };
        next_item();
        if (firsts != 0) {
            row.reading = to_padded_reading(item());
            next_item();
            next_item();
            next_item();
            if (firsts != 0)
                put_name(row.quantity, item());
        }
        return start + first_bit(blanks);
    }

    // A longer name is cut; it can never equal a shorter one. A name of 4
    // to 16 bytes goes in two copies of a fixed size that overlap, within
    // the name and clear of the zeros after it.
    static void put_name(char (&quantity)[30], std::string_view name)
    {
        const std::size_t n = name.size();
        const char *const from = name.data();
        if (n >= 8 && n <= 16) {
            std::memcpy(quantity, from, 8);
            std::memcpy(quantity + n - 8, from + n - 8, 8);
        } else if (n >= 4 && n < 8) {
            std::memcpy(quantity, from, 4);
            std::memcpy(quantity + n - 4, from + n - 4, 4);
        } else {
            std::memcpy(quantity, from, std::min(n, sizeof quantity - 1));
        }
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
                put_name(s.row->quantity, item);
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
