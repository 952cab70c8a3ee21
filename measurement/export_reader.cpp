#include "export_reader.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string_view>

#include "block_classes.hpp"
#include "export_format.hpp"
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

    // Reads to the end of the input. Returns 0, or the errno value of a
    // read error; taken_whole, if given, gets the count of rows taken whole.
    int scan(std::size_t *taken_whole)
    {
        while (fill())
            walk(end_);
        // The last bytes, fewer than a block, with blanks after them that
        // end the last token.
        std::memset(bytes() + end_, ' ', block_size);
        walk(end_ + block_size);
        if (taken_whole != nullptr)
            *taken_whole = taken_whole_;
        return error_;
    }

private:
    // Where the walk stands between blocks.
    struct State {
        bool after_blank = true; // the input starts as if after a blank
        // Tokens to start before the next list: the header's, then each pair's first.
        int tokens_before_list = export_format::header_tokens + 1;
        bool in_list = false; // in a list that wants more items
        int item = 0;
        std::size_t item_start = 0;
        SampleRow *row = nullptr;
        std::size_t rows = 0;
    };

    // Whether the walk stands after a blank between rows, where the next
    // token is a pair's first: where take_rows may go on.
    bool between_rows() const { return !state_.in_list && state_.tokens_before_list == 1 && state_.after_blank; }

    // Walks from pos_ while a whole block lies before end: whole rows where
    // the walk stands between rows, otherwise one block at a time.
    void walk(std::size_t end)
    {
        std::size_t pos = pos_;
        while (end - pos >= block_size) {
            if (between_rows()) {
                pos = take_rows(pos, end);
                if (end - pos < block_size)
                    break;
                if (const std::size_t after = take_row_with_gaps(pos, end); after != pos) {
                    pos = after;
                    continue;
                }
            }
            pos = walk_slowly(pos);
        }
        pos_ = pos;
        sample_count = state_.rows;
    }

    // Takes rows whole from pos, each in a few steps from masks of its bytes,
    // and gives exactly the rows that the walk from item to item gives. A
    // row is taken whole when:
    // - the walk stands between rows, after a blank (between_rows());
    // - the 64 bytes from the row's start are buffered, and the window of
    //   its list's start, and the blocks up to its list's end;
    // - its list starts within the 32 bytes at the row's start;
    // - its first five items lie within a window at the list's start: its
    //   first 32 bytes, the 48 of those and the next block when the 32 hold
    //   four separators, or else the first 64; none of them is empty (an
    //   empty item moves the items), but see take_row_with_gaps;
    // - no byte up to the space comes before the fifth item's end, which is
    //   a blank, a comma or a zero byte: a zero byte earlier ends the
    //   list's text, and a control byte is part of an item;
    // - the 8 bytes before its reading's end are readable (front).
    // The list ends at the first blank from there on. Any other row is left
    // to the walk. Returns where it stopped: at the blank after the last
    // list taken.
    std::size_t take_rows(std::size_t pos, std::size_t end)
    {
        if (end - pos < row_reach)
            return pos;
        const char *const buf = bytes(), *at = buf + pos;
        const char *const limit = buf + end, *const last = limit - row_reach;
        std::size_t rows = state_.rows;
        SampleRow *row = nullptr, *rows_end = nullptr;
        for (; at <= last; ++rows) {
            const unsigned edges = list_edges(at);
            if (edges == 0)
                break;
            const char *const list = at + first_bit(edges);
            const ListStops stops = block_classes::list_stops_of_window(list);
            ListItems items = items_in<std::uint32_t>(list, stops, limit);
            if (items.end == nullptr) [[unlikely]] {
                // The first five items reach past the first 32 bytes.
                if (items.wider == Wider::no)
                    break;
                if (items.wider == Wider::by_a_block)
                    items = fifth_in_next_block(list, items, limit);
                if (items.end == nullptr) {
                    if (items.wider == Wider::no || limit - list < 2 * window_size)
                        break;
                    const ListStops high = block_classes::list_stops_of_window(list + window_size);
                    items = items_in<std::uint64_t>(list,
                                                    {stops.lows | std::uint64_t{high.lows} << window_size,
                                                     stops.commas | std::uint64_t{high.commas} << window_size},
                                                    limit);
                    if (items.end == nullptr)
                        break;
                }
            }

            if (row == rows_end) {
                const std::span<SampleRow> slots = sample_rows.slots_from(rows);
                row = slots.data();
                rows_end = row + slots.size();
            }
            put_row(*row++, items);
            at = items.end;
        }
        taken_whole_ += rows - state_.rows;
        return commit_rows(static_cast<std::size_t>(at - buf), rows);
    }

    // Where the list of the row at at may start, from the blanks of the 32
    // bytes there: the lowest bit of the mask, none when it starts later.
    [[gnu::always_inline]] static unsigned list_edges(const char *at)
    {
        // Each token's first byte and the byte after it: the pair's first
        // token, then its list's start, in the first block or the second.
        const unsigned near = block_classes::classes_of(at).blanks;
        // Bit 16 would stand for the byte after the block, which the shift
        // takes for a token's start.
        const unsigned edges = list_starts(near) & 0xFFFF;
        if (edges != 0)
            return edges;
        return list_starts(near | block_classes::classes_of(at + block_size).blanks << block_size);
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

    static constexpr std::ptrdiff_t window_size = 2 * std::ptrdiff_t{block_size};
    // The bytes that a row taken whole needs buffered from its start: the 32
    // that place its list, then the window at the list's start.
    static constexpr std::size_t row_reach = std::size_t{4} * block_size;

    // How a list that a window did not take may yet be taken whole: by the
    // block after the window, which holds its fifth separator when the
    // window held the other four, or by a window of 64 bytes.
    enum class Wider { no, by_a_block, to_64_bytes };

    // The reading and the quantity of a list and the blank that ends it;
    // end is nullptr when the list is not taken whole, and wider tells then
    // how it may be.
    struct ListItems {
        std::string_view reading;
        const char *quantity, *quantity_end, *end;
        Wider wider;
    };

    // Fills row, a place not yet filled, from the items of its list.
    [[gnu::always_inline]] static void put_row(SampleRow &row, const ListItems &items)
    {
        row.reading = to_padded_reading(items.reading);
        std::memset(row.quantity, 0, sizeof row.quantity);
        put_name(row.quantity, {items.quantity, static_cast<std::size_t>(items.quantity_end - items.quantity)});
    }

    // Takes the row at pos whole, as take_rows would, when its list has
    // gaps: an empty item among its first five, or fewer than five items,
    // all within its first 32 bytes. Returns where it stopped: pos when it
    // took no row. Not inlined, so that take_rows' loop keeps clear of it.
    [[gnu::noinline]] std::size_t take_row_with_gaps(std::size_t pos, std::size_t end)
    {
        if (end - pos < row_reach)
            return pos;
        const char *const buf = bytes(), *const at = buf + pos;
        const unsigned edges = list_edges(at);
        if (edges == 0)
            return pos;
        const char *const list = at + first_bit(edges);
        const ListItems items = items_with_gaps(list, block_classes::list_stops_of_window(list), buf + end);
        if (items.end == nullptr)
            return pos;
        put_row(sample_rows.slot(state_.rows), items);
        ++taken_whole_;
        return commit_rows(static_cast<std::size_t>(items.end - buf), state_.rows + 1);
    }

    // Items 2 and 5 of the list at list, from the masks of its separators,
    // the commas and the bytes up to the space, over the bytes that the bits
    // of Mask stand for: its first five separators, which end its first five
    // items, when all lie there, none of those items is empty and none of
    // the four before the fifth is up to the space.
    template <class Mask>
    [[gnu::always_inline]] static ListItems items_in(const char *list, BasicListStops<Mask> stops, const char *limit)
    {
        static_assert(export_format::reading_item == 2 && export_format::quantity_item == 5,
                      "the separators taken here bound items 2 and 5");
        constexpr unsigned bits = std::numeric_limits<Mask>::digits;
        const Mask separators = stops.commas | stops.lows;
        Mask after = separators;
        const unsigned reading_start = first_bit(after) + 1;
        after &= after - 1;
        const unsigned reading_end = first_bit(after);
        after &= after - 1;
        after &= after - 1;
        const unsigned name_start = first_bit(after) + 1;
        after &= after - 1;
        const unsigned name_end = first_bit(after);
        // The list's first byte up to the space: it ends the list when it is
        // a blank, and its text when it is a zero byte.
        const unsigned first_low = first_bit(stops.lows);
        // Empty items are not counted, so the five separators bound other
        // items than 2 and 5.
        const Mask first_five = separators ^ (after & (after - 1));
        if (name_end > first_low || (first_five & (first_five << 1 | 1)) != 0)
            return {};
        const std::string_view reading(list + reading_start, reading_end - reading_start);
        if (name_end == bits) {
            // The window of 64 bytes is the widest; the walk reads the rest.
            if constexpr (bits > 32)
                return {};
            // All of the window's separators are taken; with four of them,
            // the quantity starts in it.
            if (name_start <= bits)
                return {reading, list + name_start, nullptr, nullptr, Wider::by_a_block};
            return {{}, nullptr, nullptr, nullptr, Wider::to_64_bytes};
        }
        return {reading, list + name_start, list + name_end, end_from(list, name_end, stops.lows, limit), Wider::no};
    }

    // A list with an empty item among its first five, or fewer than five
    // items, whose text ends within its first 32 bytes or holds its fifth
    // item there: its items are the runs between separators. Where the
    // list's text ends at a control byte, end_from refuses the list.
    static ListItems items_with_gaps(const char *list, ListStops stops, const char *limit)
    {
        constexpr unsigned bits = window_size;
        // The list's text ends at its first byte up to the space.
        const unsigned text_end = first_bit(stops.lows);
        const bool text_ends = text_end < bits;
        const unsigned separators = stops.commas | stops.lows;
        unsigned starts = ~separators & (separators << 1 | 1) & (text_ends ? (2u << text_end) - 1 : ~0u),
                 ends = separators & ~(separators << 1 | 1);
        const char *item[2 * export_format::quantity_item] = {};
        for (unsigned i = 0; i < 2 * export_format::quantity_item && starts != 0; i += 2) {
            item[i] = list + first_bit(starts);
            item[i + 1] = list + first_bit(ends);
            starts &= starts - 1;
            ends &= ends - 1;
        }
        constexpr unsigned reading = 2 * (export_format::reading_item - 1),
                           quantity = 2 * (export_format::quantity_item - 1);
        // Without its text's end, the quantity must end within the window.
        if (!text_ends && (item[quantity] == nullptr || item[quantity + 1] == list + bits))
            return {};
        // Without a reading, an empty text at the list's start converts to 0.
        const std::string_view reading_text =
            item[reading] != nullptr
                ? std::string_view(item[reading], static_cast<std::size_t>(item[reading + 1] - item[reading]))
                : std::string_view(list, list);
        if (item[quantity] == nullptr)
            return {reading_text, list, list, end_from(list, text_end, stops.lows, limit), Wider::no};
        return {reading_text, item[quantity], item[quantity + 1],
                end_from(list, static_cast<unsigned>(item[quantity + 1] - list), stops.lows, limit), Wider::no};
    }

    // A list whose first four separators were all that its first 32 bytes
    // held, no byte up to the space among them, none of its first four items
    // empty: taken whole when its fifth separator lies in the next block.
    [[gnu::always_inline]] static ListItems fifth_in_next_block(const char *list, ListItems items, const char *limit)
    {
        if (limit - list < window_size + std::ptrdiff_t{block_size})
            return {};
        const char *const block = list + window_size;
        const ListStops stops = block_classes::list_stops(block);
        const unsigned separators = stops.commas | stops.lows;
        if (separators == 0)
            return {{}, nullptr, nullptr, nullptr, Wider::to_64_bytes};
        const char *const fifth = block + first_bit(separators);
        if (fifth == items.quantity)
            return {};
        return {items.reading, items.quantity, fifth,
                end_from<unsigned, block_size>(block, first_bit(separators), stops.lows, limit), Wider::no};
    }

    // Where a list ends whose fifth separator is at bit fifth of a window of
    // bits bytes at window, whose bytes up to the space lows gives: the
    // first blank from there on; nullptr when the fifth separator is a
    // control byte, which is part of the quantity, or no blank lies before
    // limit. Past a comma or a zero byte there, nothing of the list is read
    // but where it ends.
    template <class Mask, unsigned bits = std::numeric_limits<Mask>::digits>
    [[gnu::always_inline]] static const char *end_from(const char *window, unsigned fifth, Mask lows, const char *limit)
    {
        const unsigned char byte = static_cast<unsigned char>(window[fifth]);
        if (block_classes::whitespace[byte])
            return window + fifth;
        if (byte != ',' && byte != '\0')
            return nullptr;
        return blank_after(window, lows & ~((Mask{2} << fifth) - 1), window + bits, limit);
    }

    // The first blank at a bit of later, the bytes up to the space of a
    // window at window that may be one, or else from from on; nullptr when
    // none lies before limit.
    template <class Mask>
    static const char *blank_after(const char *window, Mask later, const char *from, const char *limit)
    {
        for (; later != 0; later &= later - 1)
            if (const char *const at = window + first_bit(later);
                block_classes::whitespace[static_cast<unsigned char>(*at)])
                return at;
        for (; limit - from >= std::ptrdiff_t{block_size}; from += block_size)
            if (const unsigned blanks = block_classes::classes_of(from).blanks; blanks != 0)
                return from + first_bit(blanks);
        return nullptr;
    }

    // Counts the rows that take_rows filled, the walk standing after the
    // blank at pos.
    std::size_t commit_rows(std::size_t pos, std::size_t rows)
    {
        state_.rows = rows;
        state_.after_blank = true;
        return pos;
    }

    // The row of the list that starts at start, filled where it lives from
    // its empty state; the list then listens for its items.
    void start_list(State &s, std::size_t start) const
    {
        s.row = &sample_rows.slot(s.rows++);
        s.row->reading = 0.0;
        std::memset(s.row->quantity, 0, sizeof s.row->quantity);
        s.tokens_before_list = 1;
        s.item = 0;
        s.item_start = start;
        s.in_list = true;
    }

    // Walks the block at pos one event at a time: outside a list its token
    // starts, in a list the separators and the list's end, which end its
    // items. Returns where the walk goes on: after the block, or at the
    // blank that ends a list, from where the next row may be taken whole.
    // Not inlined, so that its state keeps out of take_rows' registers.
    [[gnu::noinline]] std::size_t walk_slowly(std::size_t pos)
    {
        State &s = state_;
        const BlockClasses classes = block_classes::classes_of(bytes() + pos);
        // Each byte that follows a blank, within the block.
        const unsigned after_blank = (classes.blanks << 1 | unsigned{s.after_blank}) & 0xFFFF;
        const unsigned starts = ~classes.blanks & after_blank, ends = classes.blanks & ~after_blank;
        // Commas and zero bytes end a list's items.
        const unsigned stops = ends | classes.commas | classes.zeros;
        unsigned todo = 0xFFFF;
        for (;;) {
            if (!s.in_list) {
                unsigned next = starts & todo;
                for (; s.tokens_before_list > 0 && next != 0; --s.tokens_before_list)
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
            s.in_list = end_item(s, pos + at, (ends >> at & 1) != 0);
            if (!s.in_list) {
                const unsigned list_end = classes.blanks & ~0u << at;
                if (list_end == 0)
                    break;
                s.after_blank = true;
                return pos + first_bit(list_end);
            }
        }
        s.after_blank = (classes.blanks >> 15) != 0;
        return pos + block_size;
    }

    // A longer name is cut; it can never equal a shorter one. A name of 4
    // to 16 bytes goes in two copies of a fixed size that overlap, within
    // the name and clear of the zeros after it.
    static void put_name(char (&quantity)[export_format::quantity_size], std::string_view name)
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

    template <class Mask>
    static unsigned first_bit(Mask mask)
    {
        return static_cast<unsigned>(std::countr_zero(mask));
    }

    // Ends the item before at, where a separator or, when last, the list's
    // end is; empty items are not counted. Returns whether the list wants
    // more items.
    bool end_item(State &s, std::size_t at, bool last) const
    {
        if (at > s.item_start) {
            const std::string_view item(bytes() + s.item_start, at - s.item_start);
            if (++s.item == export_format::reading_item) {
                s.row->reading = to_reading(item);
            } else if (s.item == export_format::quantity_item) {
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
        const std::size_t keep = state_.in_list ? state_.item_start : pos_, kept = end_ - keep;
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
    std::size_t taken_whole_ = 0; // rows that take_rows read

    State state_;
};

} // namespace

int read_samples(std::FILE *in, std::size_t chunk, std::size_t *taken_whole)
{
    return ExportScanner(in, chunk).scan(taken_whole);
}

int load_samples(const char *path)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> in(std::fopen(path, "rb"), std::fclose);
    if (in == nullptr)
        return errno != 0 ? errno : EIO;
    return read_samples(in.get());
}
