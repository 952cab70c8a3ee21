#include "export_reader.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "block_classes.hpp"
#include "export_format.hpp"
#include "platform/system_error.hpp"
#include "reading.hpp"

// The export is read a chunk at a time into one buffer, in two stages, as
// simdjson reads JSON. Stage 1 indexes each block in two masks, its token
// starts and its separator mask. Stage 2 walks the token starts once and
// takes each list's items between the edges of its separator mask: most
// lists from two windows, one at the list's start and one at the end of
// its first item, the others a window at a time. At a chunk's end the
// reader holds over the bytes short of a block that it has not indexed and,
// from the start of its block, the item that a list is in the middle of if
// the row keeps it: a reading whole, whose exact conversion needs all its
// digits, and a quantity until the bytes that its row keeps are walked
// (quantity_size less the zero). Besides a reading that is at most two
// blocks less a byte: 127 bytes, 63 in the exe.
//
// Words of this file:
// - offset: a byte's place in the buffer, from its first byte, in both
//   stages; the bytes still needed move to the buffer's start before a
//   read, their offsets down by whole blocks.
// - token start: a byte that is not blank after one that is.
// - separator mask: a bit for each byte that ends an item: a blank, a comma,
//   and the rest of a text, from a zero byte to its token's end.
// - edge: an offset where the separator mask changes, where an item starts
//   or ends.
// - window: the separator mask's 32 bits from an offset, the width of the
//   exe's words.
#ifdef POWERSCREEN_CHECKED
ReaderChecks reader_checks;
#endif

namespace {

using block_classes::block_size;
using block_classes::Mask;
static_assert(std::endian::native == std::endian::little, "windows are read from the masks' bytes");

#ifdef POWERSCREEN_CHECKED
// The test build fills the blocks past what was read with bytes that change
// any row they reach, in the fill that its tests choose, checks every shift
// of this file by a number that varies, and tells its tests the most bytes
// held over.
constexpr bool checked = true;
#else
constexpr bool checked = false;
#endif

using Window = std::uint32_t;
constexpr std::size_t window_size = 32;

// The rows of the load in progress whose reading is no number, in row
// order: only a reading that the short path does not take can be one.
std::vector<const SampleRow *> rows_without_number;

auto no_number(const SampleRow &row)
{
    return [&row] { rows_without_number.push_back(&row); };
}

// The n lowest bits, n up to a window's width; bits shifted by n, less than
// their width.
Window low_bits(std::size_t n)
{
    if (checked && n > window_size)
        std::abort();
    return static_cast<Window>((std::uint64_t{1} << n) - 1);
}
template <class Bits>
Bits shifted_down(Bits bits, std::size_t n)
{
    if (checked && n >= 8 * sizeof bits)
        std::abort();
    return bits >> n;
}
template <class Bits>
Bits shifted_up(Bits bits, std::size_t n)
{
    if (checked && n >= 8 * sizeof bits)
        std::abort();
    return static_cast<Bits>(bits << n);
}

// The offset of the lowest bit set, the mask's width when none is; and the
// mask without that bit.
template <class Bits>
std::size_t trailing_zeroes(Bits bits)
{
    return static_cast<unsigned>(std::countr_zero(bits));
}
template <class Bits>
Bits clear_lowest_bit(Bits bits)
{
    return bits & (bits - 1);
}

// Counting a list's edges from 0, item k starts at edge 2k - 2 and ends at
// edge 2k - 1.
constexpr std::size_t reading_start = 2 * std::size_t{export_format::reading_item - 1};
constexpr std::size_t quantity_start = 2 * std::size_t{export_format::quantity_item - 1};
constexpr std::size_t edges_wanted = quantity_start + 2;

// The token starts after the one that ends a list, before the next list's.
static_assert(export_format::row_tokens >= 2, "a list ends where the next token starts");
constexpr int between_lists = export_format::row_tokens - 2;

// The buffer and its separator mask, for stage 2.
struct View {
    const char *bytes;
    const unsigned char *separators; // padded for a word read past the last

    Window window_at(std::size_t offset) const
    {
        std::uint64_t word;
        std::memcpy(&word, separators + offset / 8, sizeof word);
        return static_cast<Window>(shifted_down(word, offset % 8));
    }
};

// Stage 1's index of the buffer, which stage 2 is handed: the token starts
// of the blocks that it indexed last, from offset first, the separator mask
// of every block of the buffer, and what it carries from block to block:
// whether a token, or the rest of a text, runs on into the next.
struct Index {
    std::size_t indexed = 0; // the buffer's bytes before this offset are indexed
    std::size_t first = 0, blocks = 0;
    std::vector<Mask> token_starts, separators;
    Mask in_token = 0, in_rest = 0;

    void add(const char *bytes, std::size_t to);

    // The bytes from each of starts to the next blank: each bit of starts
    // carried up through the run of tokens' bytes that it lies in.
    static Mask rest_of_text(Mask starts, Mask tokens)
    {
        for (std::size_t n = 1; n < block_size; n *= 2) {
            starts |= shifted_up(starts, n) & tokens;
            tokens &= shifted_up(tokens, n);
        }
        return starts;
    }
};

// Stage 1: the blocks from indexed to to, out of line, so that its loop
// has the registers to itself.
[[gnu::noinline]] void Index::add(const char *bytes, std::size_t to)
{
    const char *const from = bytes + indexed;
    Mask *const starts = token_starts.data(), *const masks = separators.data() + indexed / block_size;
    Mask token = in_token, rest_carried = in_rest;
    const std::size_t n = (to - indexed) / block_size;
    for (std::size_t k = 0; k < n; ++k) {
        const block_classes::Classes c = block_classes::classify(from + k * block_size);
        const Mask tokens = ~c.blanks;
        starts[k] = tokens & ~(tokens << 1 | token);
        token = tokens >> (block_size - 1);
        Mask rest = 0;
        if ((c.text_ends | rest_carried) != 0) [[unlikely]]
            rest = rest_of_text(c.text_ends | (rest_carried & tokens), tokens);
        rest_carried = rest >> (block_size - 1);
        masks[k] = c.blanks | c.commas | rest;
    }
#ifdef POWERSCREEN_CHECKED
    // Past the index, every other byte ends an item, or none does.
    masks[n] = masks[n + 1] =
        reader_checks.fill == ReaderChecks::Fill::separators ? static_cast<Mask>(0x5555555555555555) : 0;
#endif
    first = indexed;
    blocks = n;
    in_token = token;
    in_rest = rest_carried;
    indexed = to;
}

// The index's token starts, taken one at a time.
struct TokenStarts {
    const Mask *next, *end;
    Mask bits;
    std::size_t block; // the offset of the bits' block

    explicit TokenStarts(const Index &index)
        : next(index.token_starts.data()), end(next + index.blocks), bits(index.blocks != 0 ? *next++ : 0),
          block(index.first)
    {
    }

    bool take(std::size_t &start)
    {
        if (bits == 0 && !refill())
            return false;
        start = block + trailing_zeroes(bits);
        bits = clear_lowest_bit(bits);
        return true;
    }

    bool refill()
    {
        do {
            if (next == end)
                return false;
            bits = *next++;
            block += block_size;
        } while (bits == 0);
        return true;
    }

    // Passes n token starts. Returns how many of them the index lacked.
    int pass(int n)
    {
        for (std::size_t passed = 0; n > 0 && take(passed);)
            --n;
        return n;
    }
};

// Clears a window's lowest skip edges, then clears and returns the next two,
// an item's start and end offsets (the window's width for one it lacks).
struct Span {
    std::size_t from, to;
};
[[gnu::always_inline]] inline Span take_item(Window &edges, std::size_t skip)
{
    for (std::size_t i = 0; i < skip; ++i)
        edges = clear_lowest_bit(edges);
    const std::size_t from = trailing_zeroes(edges);
    edges = clear_lowest_bit(edges);
    const std::size_t to = trailing_zeroes(edges);
    edges = clear_lowest_bit(edges);
    return {from, to};
}

// A longer name is cut; it can never equal a shorter one. A name of 4 to 16
// bytes goes in two copies of a fixed size that overlap, within the name and
// clear of the zeros after it.
[[gnu::always_inline]] inline void put_name(char (&quantity)[export_format::quantity_size], std::string_view name)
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

// Fills row from the list from start to end, the next token's start, and
// returns true, when two windows hold the list's first five items, or all
// of it: one from start, in which item 1 ends, and one from there. Returns
// false, with row untouched, when they do not; the list is then walked.
[[gnu::always_inline]] inline bool take_list(const View &view, SampleRow &row, std::size_t start, std::size_t end)
{
    const Window first = view.window_at(start);
    Window edges = clear_lowest_bit(first ^ (first << 1 | 1));
    const std::size_t first_end = trailing_zeroes(edges);
    // Past the list's end, a list without items would take another's.
    if (first_end >= std::min(window_size, end - start))
        return false;
    // The window from the separator that ends item 1, after a byte of it.
    const std::size_t from = start + first_end, size = end - from;
    const Window separators = view.window_at(from);
    edges = separators ^ separators << 1;
    const Span reading = take_item(edges, reading_start - 1);
    const Span quantity = take_item(edges, quantity_start - reading_start - 2);
    if (size > window_size && quantity.to == window_size)
        return false;
    const char *const items = view.bytes + from;
    row.reading =
        reading.to < size ? to_padded_reading({items + reading.from, reading.to - reading.from}, no_number(row)) : 0.0;
    std::memset(row.quantity, 0, sizeof row.quantity);
    if (quantity.to < size)
        put_name(row.quantity, {items + quantity.from, quantity.to - quantity.from});
    return true;
}

// A list walked a window at a time. Between chunks it holds its row, how
// far it is walked and its edges so far, offsets that move with the buffer.
struct ListWalk {
    bool open = false; // the list runs on past the index
    SampleRow *row = nullptr;
    std::size_t walked = 0; // the list's bytes before this offset are walked
    Window after_separator = 1; // whether the byte before walked is a separator
    std::size_t edges = 0, edge[edges_wanted] = {};
    std::size_t kept = 0; // the edges whose items the row holds

    // The list from offset, its row in the empty state.
    void start(SampleRow &list_row, std::size_t offset)
    {
        list_row.reading = 0.0;
        std::memset(list_row.quantity, 0, sizeof list_row.quantity);
        row = &list_row;
        walked = offset;
        after_separator = 1;
        edges = kept = 0;
    }

    // Walks the list up to limit, the next token's start or the index's
    // end, a window at a time, and keeps its items as they end.
    void walk_to(const View &view, std::size_t limit)
    {
        while (edges < edges_wanted && walked < limit) {
            const std::size_t bits = std::min(window_size, limit - walked);
            const Window separators = view.window_at(walked);
            Window found = (separators ^ (separators << 1 | after_separator)) & low_bits(bits);
            after_separator = shifted_down(separators, bits - 1) & 1;
            for (; found != 0 && edges < edges_wanted; found = clear_lowest_bit(found))
                edge[edges++] = walked + trailing_zeroes(found);
            walked += bits;
        }
        const auto item = [&](std::size_t k) { return std::string_view(view.bytes + edge[k], edge[k + 1] - edge[k]); };
        if (kept <= reading_start && edges >= reading_start + 2) {
            row->reading = to_padded_reading(item(reading_start), no_number(*row));
            kept = reading_start + 2;
        }
        if (kept < edges_wanted && edges == edges_wanted) {
            put_name(row->quantity, item(quantity_start));
            kept = edges_wanted;
        }
    }

    // Whether the list runs on past the index in the middle of item, from
    // its start edge: its end is not found yet.
    bool in_item(std::size_t start_edge) const { return open && edges == start_edge + 1; }

    // Where the bytes start that the list needs after the index's end, at
    // indexed: those of the item it is in the middle of, if the row keeps
    // it: the reading whole, and the quantity until the row holds all that
    // it keeps of it.
    std::size_t needed_from(const char *bytes, std::size_t indexed)
    {
        if (in_item(reading_start))
            return edge[reading_start];
        const std::size_t from = edge[quantity_start];
        if (!in_item(quantity_start) || kept == edges_wanted)
            return indexed;
        if (walked - from < sizeof row->quantity - 1)
            return from;
        // A longer quantity is cut, so the rest of it is only walked.
        put_name(row->quantity, {bytes + from, sizeof row->quantity - 1});
        kept = edges_wanted;
        return indexed;
    }

    // The offsets down by keep, as the bytes move; those before it are of
    // items passed.
    void move_down(std::size_t keep)
    {
        for (std::size_t &offset : edge)
            offset -= std::min(offset, keep);
        walked -= std::min(walked, keep);
    }
};

// Stage 2's row in progress: the token starts before the next list, the
// list that runs on past the index, and the places of the rows.
struct RowCursor {
    int starts_to_list = export_format::header_tokens + export_format::list_token - 1;
    ListWalk list;
    SampleRow *next_row = nullptr, *rows_end = nullptr;
    SampleRow *counted = nullptr; // the place of row rows
    std::size_t rows;

    explicit RowCursor(std::size_t rows_before) : rows(rows_before) {}

    void walk(const Index &index, const char *bytes);

    // Whether a row's tokens have started and its list has not: past the
    // header, the list's token is the next to start.
    bool before_list() const { return !list.open && starts_to_list < export_format::list_token - 1; }
};

// Stage 2: a row from each list that the index holds, and as much as it
// holds of one that runs on past it. The rows' places are locals here,
// which the stores of rows cannot touch.
void RowCursor::walk(const Index &index, const char *bytes)
{
    TokenStarts starts(index);
    const View buffer{bytes, reinterpret_cast<const unsigned char *>(index.separators.data())};
    const std::size_t indexed = index.indexed;
    std::size_t start = 0, next = 0;
    bool ended = true; // whether the token after the last list starts in the index
    if (list.open) {
        ended = starts.take(next);
        list.walk_to(buffer, ended ? next : indexed);
    }
    int to_list = ended ? starts.pass(starts_to_list) : starts_to_list;
    SampleRow *row = next_row, *end = rows_end;
    while (ended && to_list == 0 && starts.take(start)) {
        if (row == end) {
            rows += static_cast<std::size_t>(row - counted);
            const std::span<SampleRow> slots = sample_rows.slots_from(rows);
            row = counted = slots.data();
            end = row + slots.size();
        }
        // The list and the blanks after it end where the next token starts.
        ended = starts.take(next);
        if (!ended || !take_list(buffer, *row, start, next)) {
            list.start(*row, start);
            list.walk_to(buffer, ended ? next : indexed);
        }
        ++row;
        to_list = ended ? starts.pass(between_lists) : between_lists;
    }
    list.open = !ended;
    starts_to_list = to_list;
    rows += static_cast<std::size_t>(row - counted);
    next_row = counted = row;
    rows_end = end;
}

class ExportReader {
public:
    // A round indexes a chunk, the bytes short of a block before it and a
    // block of blanks at the input's end.
    ExportReader(std::FILE *in, std::size_t chunk) : in_(in), chunk_(chunk), cursor_(sample_count)
    {
        index_.token_starts.resize(chunk / block_size + 2);
    }

    // Reads to the end of the input, or to a read error.
    Load read()
    {
        Load load{true, {}, {}, false};
        rows_without_number.clear();
        for (bool last = false; !last;) {
            make_room();
            if (checked && reinterpret_cast<std::uintptr_t>(bytes() + end_) % read_page != 0)
                std::abort();
            clear_system_error();
            const std::size_t got = std::fread(bytes() + end_, 1, chunk_, in_);
            const SystemError read_error = last_system_error();
            if (load.start.size() < kept_start)
                load.start.append(bytes() + end_, std::min(got, kept_start - load.start.size()));
            if (got != 0)
                load.line_end = bytes()[end_ + got - 1] == '\n' || bytes()[end_ + got - 1] == '\r';
            end_ += got;
            fill_past_read();
            std::size_t indexed = end_ - (end_ - index_.indexed) % block_size;
            if (got == 0) {
                if (std::ferror(in_)) {
                    load.error = read_error;
                    return load;
                }
                // Blanks after the input end its last token.
                indexed += block_size;
                std::memset(bytes() + end_, ' ', indexed - end_);
                last = true;
            }
            index_.add(bytes(), indexed);
            cursor_.walk(index_, bytes());
            sample_count = cursor_.rows;
        }
        load.rows_without_number = std::move(rows_without_number);
        return load;
    }

    // Whether the input read ends in a row's first tokens, before its list.
    // Not inlined: the cursor read after read() would have the compiler
    // keep the loop's state otherwise, at an instruction a row more.
    [[gnu::noinline]] bool ended_before_list() const { return cursor_.before_list(); }

private:
    // In the test build, a stray read past the input reaches these first.
    void fill_past_read()
    {
#ifdef POWERSCREEN_CHECKED
        const bool digits = reader_checks.fill == ReaderChecks::Fill::digits;
        for (std::size_t i = end_; i < std::min(size_, end_ + 4 * block_size) + block_size; ++i)
            bytes()[i] = digits ? '7' : i % 2 != 0 ? ' ' : ',';
#endif
    }

    // Makes room for a chunk after the bytes still needed: those not yet
    // indexed, and those that the list needs. Their offsets move down by
    // whole blocks.
    void make_room()
    {
        const std::size_t from = cursor_.list.needed_from(bytes(), index_.indexed);
        const std::size_t keep = from - from % block_size;
#ifdef POWERSCREEN_CHECKED
        if (!cursor_.list.in_item(reading_start))
            reader_checks.most_held_over = std::max(reader_checks.most_held_over, end_ - keep);
#endif
        place(keep, end_ - keep);
        cursor_.list.move_down(keep);
        index_.indexed -= keep;
        end_ -= keep;
    }

    // Moves the kept bytes from offset keep to the buffer's new start, so
    // that the read after them starts a page, in a bigger buffer when the
    // chunk would not fit.
    void place(std::size_t keep, std::size_t kept)
    {
        const char *const from = bytes_ + keep;
        std::unique_ptr<char[]> old;
        if (room(kept) < kept + chunk_ + block_size) {
            old = std::move(storage_);
            grow(kept + std::max(kept, chunk_) + block_size);
        }
        char *const start = storage_.get() + lead(kept);
        if (kept != 0)
            std::memmove(start, from, kept);
        // 8 bytes before the input, which to_padded_reading may read before
        // a reading.
        std::memset(start - front, ' ', front);
        size_ = room(kept);
        bytes_ = start;
    }

    // Room for size bytes after the most lead, and a block of blanks after them.
    void grow(std::size_t size)
    {
        capacity_ = front + read_page + size + block_size;
        storage_ = std::make_unique_for_overwrite<char[]>(capacity_);
        // A mask for each block, and two words for a window read past the last.
        index_.separators.resize(capacity_ / block_size + 4);
    }

    // The bytes of storage before the buffer's start when kept bytes precede
    // the read: front at least, and the read then starts a page.
    std::size_t lead(std::size_t kept) const
    {
        const auto at = reinterpret_cast<std::uintptr_t>(storage_.get()) + front + kept;
        return front + (read_page - at % read_page) % read_page;
    }

    // The buffer's bytes, less its block of blanks, from that start.
    std::size_t room(std::size_t kept) const { return storage_ == nullptr ? 0 : capacity_ - lead(kept) - block_size; }

    char *bytes() const { return bytes_; }

    // The buffer: the bytes read, at their offsets from its start.
    static constexpr std::size_t front = 8;
    std::FILE *in_;
    std::size_t chunk_;
    std::unique_ptr<char[]> storage_;
    std::size_t capacity_ = 0; // storage_'s bytes
    char *bytes_ = nullptr; // the buffer's start, in storage_
    std::size_t size_ = 0; // the buffer's bytes from its start, less a block
    std::size_t end_ = 0; // the offset of the end of what was read

    Index index_;
    RowCursor cursor_;
};

} // namespace

Load read_samples(std::FILE *in, std::size_t chunk)
{
    ExportReader reader(in, chunk);
    Load load = reader.read();
    load.half_row = reader.ended_before_list();
    return load;
}

Load load_samples(const char *path)
{
    clear_system_error();
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> in(std::fopen(path, "rb"), std::fclose);
    if (in == nullptr)
        return {false, last_system_error(), {}, false};
    return read_samples(in.get());
}
