#include "export_reader.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "block_classes.hpp"
#include "platform/stream_error.hpp"
#include "reading.hpp"

namespace {

using block_classes::block_size;

// Reads the export in one pass over its bytes, sixteen at a time, each
// block classified into masks of the bytes that it acts on. Between rows, a
// row is taken whole from the masks of the bytes at its start and of the 32
// bytes at its list's start; otherwise the walk of their set bits moves from
// token to token and, in a list, from item to item. The tokens are the runs
// of non-blank bytes; after the header, each pair of them is one row, taken
// from the second one's list.
class ExportScanner {
public:
    ExportScanner(std::FILE *in, std::size_t chunk) : in_(in), chunk_(chunk), size_(chunk), buf_(new_buffer(size_))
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
        std::memset(bytes() + end_, ' ', block_size);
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

    // Walks from pos_ while a whole block lies before end: whole rows where
    // the walk stands between rows, otherwise one block at a time.
    void walk(std::size_t end)
    {
        std::size_t pos = pos_;
        while (end - pos >= block_size) {
            if (!state_.listening && state_.skip == 1 && state_.blank_before != 0) {
                pos = take_rows(pos, end);
                if (end - pos < block_size)
                    break;
            }
            pos = walk_slowly(pos);
        }
        pos_ = pos;
        sample_count = state_.rows;
    }

    // Takes rows whole from pos, where the walk stands between rows with a
    // blank at pos or before it, while each row's pair has its list start
    // within the 32 bytes at pos and its list within the 32 bytes from there,
    // the list holds no control byte but its blank end, and its first five
    // items none empty.
    // Returns where it stopped: at the blank after the last list taken.
    std::size_t take_rows(std::size_t pos, std::size_t end)
    {
        // The 32 bytes at a row's start, then the 32 bytes from its list's start.
        constexpr std::size_t reach = std::size_t{4} * block_size;
        if (end - pos < reach)
            return pos;
        const char *const buf = bytes(), *at = buf + pos;
        const char *const last = buf + end - reach;
        std::size_t rows = state_.rows;
        SampleRow *row = nullptr, *rows_end = nullptr;
        for (; at <= last; ++rows) {
            // Each token's first byte and the byte after it: the pair's first
            // token, then its list's start, in the first block or the second.
            const unsigned near = block_classes::classify(at).blanks;
            unsigned edges = list_starts(near) & 0xFFFF;
            if (edges == 0)
                edges = list_starts(near | block_classes::classify(at + block_size).blanks << block_size);
            if (edges == 0)
                break;
            const char *const list = at + first_bit(edges);
            const ListStops stops = block_classes::list_stops_of_pair(list);
            // A list ends at its first byte up to the space when that is a
            // blank; any other such byte is a zero byte or a control byte
            // within the list, which the slow way reads.
            const unsigned list_size = first_bit(stops.lows);
            if (list_size == 32 || !block_classes::whitespace[static_cast<unsigned char>(list[list_size])])
                break;
            // The items' separators: the commas, the list's end, and past it
            // bytes that the first five separators must not reach.
            const unsigned separators = stops.commas | stops.lows;
            unsigned after = separators;
            const unsigned reading_start = first_bit(after) + 1;
            after &= after - 1;
            const unsigned reading_end = first_bit(after);
            after &= after - 1;
            after &= after - 1;
            const unsigned name_start = first_bit(after) + 1;
            after &= after - 1;
            const unsigned name_end = first_bit(after);
            // Five items, none of them empty.
            const unsigned first_five = separators ^ (after & (after - 1));
            if (name_end > list_size || (first_five & (first_five << 1 | 1)) != 0)
                break;

            if (row == rows_end) {
                const std::span<SampleRow> slots = sample_rows.slots_from(rows);
                row = slots.data();
                rows_end = row + slots.size();
            }
            row->reading = to_padded_reading({list + reading_start, reading_end - reading_start});
            std::memset(row->quantity, 0, sizeof row->quantity);
            put_name(row->quantity, {list + name_start, name_end - name_start});
            ++row;
            at = list + list_size;
        }
        return stop(static_cast<std::size_t>(at - buf), rows);
    }

    // From the blanks at a row's start, each token's first byte and the byte
    // after it, but the pair's first token's two: the lowest left, if any,
    // is where its list starts.
    static unsigned list_starts(unsigned blanks)
    {
        unsigned edges = blanks ^ (blanks << 1 | 1);
        edges &= edges - 1;
        return edges & (edges - 1);
    }

    std::size_t stop(std::size_t pos, std::size_t rows)
    {
        state_.rows = rows;
        state_.blank_before = 1;
        return pos;
    }

    // The row of the list that starts at start, filled where it lives from
    // its empty state; the list then listens for its items.
    void start_list(State &s, std::size_t start) const
    {
        s.row = &sample_rows.slot(s.rows++);
        s.row->reading = 0.0;
        std::memset(s.row->quantity, 0, sizeof s.row->quantity);
        s.skip = 1;
        s.item = 0;
        s.item_start = start;
        s.listening = true;
    }

    // Walks the block at pos one event at a time: outside a list its token
    // starts, in a list the separators and the list's end, which end its
    // items. Returns where the walk goes on: after the block, or at the
    // blank that ends a list, from where the next row may be taken whole.
    [[gnu::noinline]] std::size_t walk_slowly(std::size_t pos)
    {
        State &s = state_;
        const BlockClasses classes = block_classes::classify(bytes() + pos);
        const unsigned after_blank = (classes.blanks << 1 | s.blank_before) & 0xFFFF;
        const unsigned starts = ~classes.blanks & after_blank, ends = classes.blanks & ~after_blank;
        // Commas and zero bytes end a list's items.
        const unsigned stops = ends | classes.commas | classes.zeros;
        unsigned todo = 0xFFFF;
        for (;;) {
            if (!s.listening) {
                unsigned next = starts & todo;
                for (; s.skip > 0 && next != 0; --s.skip)
                    next &= next - 1;
                if (next == 0)
                    break;
                const unsigned at = first_bit(next);
                start_list(s, pos + at);
                // The list's first byte may end an item.
                todo = ~0u << at;
                continue;
            }
            const unsigned next = stops & todo;
            if (next == 0)
                break;
            const unsigned at = first_bit(next);
            todo = ~1u << at;
            s.listening = end_item(s, pos + at, (ends >> at & 1) != 0);
            if (!s.listening) {
                const unsigned list_end = classes.blanks & ~0u << at;
                if (list_end == 0)
                    break;
                s.blank_before = 1;
                return pos + first_bit(list_end);
            }
        }
        s.blank_before = classes.blanks >> 15;
        return pos + block_size;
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
            const std::string_view item(bytes() + s.item_start, at - s.item_start);
            if (++s.item == 2) {
                s.row->reading = to_reading(item);
            } else if (s.item == 5) {
                put_name(s.row->quantity, item);
                return false;
            }
        }
        s.item_start = at + 1;
        // A zero byte ends the list's text.
        return !last && bytes()[at] != '\0';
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
            const std::size_t got = std::fread(bytes() + end_, 1, chunk_, in_);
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
            auto bigger = new_buffer(size_);
            std::memcpy(bigger.get() + front, bytes() + keep, kept);
            buf_ = std::move(bigger);
        } else {
            std::memmove(bytes(), bytes() + keep, kept);
        }
        pos_ -= keep;
        state_.item_start -= std::min(state_.item_start, keep);
        end_ = kept;
    }

    std::FILE *in_;
    std::size_t chunk_, size_;
    // The input's bytes lie after 8 bytes that to_padded_reading may read
    // before a reading; after them, a block of blanks past the input's end.
    static constexpr std::size_t front = 8;
    static std::unique_ptr<char[]> new_buffer(std::size_t size)
    {
        auto buffer = std::make_unique_for_overwrite<char[]>(front + size + block_size);
        std::memset(buffer.get(), ' ', front);
        return buffer;
    }
    char *bytes() const { return buf_.get() + front; }

    std::unique_ptr<char[]> buf_; // the front, size_ bytes, and a block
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
