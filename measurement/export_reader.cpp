#include "export_reader.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "block_classes.hpp"
#include "export_format.hpp"
#include "platform/system_error.hpp"
#include "reading.hpp"

// The export is read a chunk at a time, in two stages. Stage 1 indexes each
// block of the chunk in two masks: its bounds, the first byte of each token,
// and its stops, the bytes that end a list's items: blanks, commas and, from
// a zero byte to its token's end, the rest of its text. One bit of each is
// carried from block to block. Stage 2 walks the bounds once: past the tokens
// before each list, then through the list, which ends where the next token
// starts, and whose non-empty items start and end where its stops change
// from stop to other byte and back, 32 bytes at a time; items 2 and 5 are
// kept as they end. Most lists are taken in two such steps, from their start
// and from the end of their first item. At a chunk's end the walk holds over
// only the item that it keeps and is in the middle of, so a long token costs
// no memory.
namespace {

using block_classes::block_size;
using block_classes::Mask;
static_assert(std::endian::native == std::endian::little, "stops are read from the masks' bytes");

#ifdef POWERSCREEN_CHECKED
// The test build fills the blocks past what was read with bytes that change
// any row they reach, and checks every shift by a number that varies.
constexpr bool checked = true;
#else
constexpr bool checked = false;
#endif

// Stage 2 reads stops 32 at a time, the width of the exe's words.
using Stretch = std::uint32_t;
constexpr std::size_t stretch = 32;

void check_shift(std::size_t n, std::size_t width)
{
    if (checked && n >= width)
        std::abort();
}

// The n lowest bits, n up to a stretch's width.
Stretch low_bits(std::size_t n)
{
    check_shift(n, stretch + 1);
    return static_cast<Stretch>((std::uint64_t{1} << n) - 1);
}

Stretch shifted_down(Stretch bits, std::size_t n)
{
    check_shift(n, stretch);
    return bits >> n;
}

// The place of a mask's lowest bit; the mask's width when it has none.
template <class Bits>
std::size_t first_bit(Bits mask)
{
    return static_cast<unsigned>(std::countr_zero(mask));
}

// Counting a list's changes from 0, item k starts at change 2k - 2 and ends
// at change 2k - 1.
constexpr std::size_t reading_start = 2 * std::size_t{export_format::reading_item - 1};
constexpr std::size_t quantity_start = 2 * std::size_t{export_format::quantity_item - 1};
constexpr std::size_t changes_wanted = quantity_start + 2;

// The token starts after the one that ends a list, before the next list's.
static_assert(export_format::row_tokens >= 2, "a list ends where the next token starts");
constexpr int between_lists = export_format::row_tokens - 2;

// The bytes of the index and of its stops, for stage 2.
struct View {
    const char *bytes;
    const unsigned char *stops; // padded for a word read past the last
    std::size_t base; // the byte of the stops' first bit

    // The stops of the 32 bytes from at.
    Stretch stops_at(std::size_t at) const
    {
        const std::size_t bit = at - base;
        std::uint64_t word;
        std::memcpy(&word, stops + bit / 8, sizeof word);
        return static_cast<Stretch>(word >> bit % 8);
    }
};

// The bounds of the index, taken one at a time.
struct Bounds {
    const Mask *next, *end;
    Mask bits;
    std::size_t at; // the byte of the bits' block, in unsigned arithmetic

    bool take(std::size_t &bound)
    {
        if (bits == 0 && !refill())
            return false;
        bound = at + first_bit(bits);
        bits &= bits - 1;
        return true;
    }

    bool refill()
    {
        do {
            if (next == end)
                return false;
            bits = *next++;
            at += block_size;
        } while (bits == 0);
        return true;
    }

    // Passes n bounds. Returns how many of them the index lacked.
    int pass(int n)
    {
        std::size_t passed = 0;
        while (n > 0 && take(passed))
            --n;
        return n;
    }
};

// An item's start and end: the changes after the first skip of them, which
// are taken with them.
struct Span {
    std::size_t from, to;
};
[[gnu::always_inline]] inline Span take_item(Stretch &changes, std::size_t skip)
{
    for (std::size_t i = 0; i < skip; ++i)
        changes &= changes - 1;
    const std::size_t from = first_bit(changes);
    changes &= changes - 1;
    const std::size_t to = first_bit(changes);
    changes &= changes - 1;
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

// Fills row from the list from start to end, the next token's start, when
// its first item ends within 32 bytes of its start and its next four within
// 32 bytes of that, or the list does; the changes from end on are those of
// the tokens after it.
[[gnu::always_inline]] inline bool take_list(const View &view, SampleRow &row, std::size_t start, std::size_t end)
{
    const Stretch first = view.stops_at(start);
    Stretch changes = first ^ (first << 1 | 1);
    changes &= changes - 1;
    const std::size_t first_end = first_bit(changes);
    // Past the list's end, a list without items would take another's.
    if (first_end >= std::min(stretch, end - start))
        return false;
    // The stops from the one that ends item 1, after a byte of it.
    const std::size_t from = start + first_end, size = end - from;
    const Stretch stops = view.stops_at(from);
    changes = stops ^ stops << 1;
    const Span reading = take_item(changes, reading_start - 1);
    const Span quantity = take_item(changes, quantity_start - reading_start - 2);
    if (size > stretch && quantity.to == stretch)
        return false;
    const char *const items = view.bytes + from;
    row.reading = reading.to < size ? to_padded_reading({items + reading.from, reading.to - reading.from}) : 0.0;
    std::memset(row.quantity, 0, sizeof row.quantity);
    if (quantity.to < size)
        put_name(row.quantity, {items + quantity.from, quantity.to - quantity.from});
    return true;
}

class ExportReader {
public:
    // A round indexes a chunk, the bytes short of a block before it and a
    // block of blanks at the input's end; the stops keep two words more for
    // a stretch read past their last.
    ExportReader(std::FILE *in, std::size_t chunk)
        : in_(in), chunk_(chunk), bounds_(chunk / block_size + 2), stops_(chunk / block_size + 4), rows_(sample_count)
    {
    }

    // Reads to the end of the input, or to a read error.
    Load read()
    {
        Load load{true, {}, {}};
        for (bool last = false; !last;) {
            make_room();
            clear_system_error();
            const std::size_t got = std::fread(bytes() + end_, 1, chunk_, in_);
            const SystemError read_error = last_system_error();
            if (load.start.size() < kept_start)
                load.start.append(bytes() + end_, std::min(got, kept_start - load.start.size()));
            end_ += got;
            // A read past the input, of stale bytes, reaches these first.
            if (checked)
                for (std::size_t i = end_; i < std::min(size_, end_ + 4 * block_size) + block_size; ++i)
                    bytes()[i] = i % 2 != 0 ? ' ' : ',';
            std::size_t indexed = end_ - (end_ - indexed_) % block_size;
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
            index(indexed);
            walk();
            sample_count = rows_;
        }
        return load;
    }

private:
    // Stage 1: the blocks from indexed_ to indexed.
    void index(std::size_t indexed)
    {
        const char *const from = bytes() + indexed_;
        Mask *const bounds = bounds_.data(), *const stops = stops_.data();
        Mask in_token = in_token_, in_rest = in_rest_;
        base_ = indexed_;
        blocks_ = (indexed - indexed_) / block_size;
        for (std::size_t k = 0; k < blocks_; ++k) {
            const block_classes::Classes c = block_classes::classify(from + k * block_size);
            const Mask tokens = ~c.blanks;
            bounds[k] = tokens & ~(tokens << 1 | in_token);
            in_token = tokens >> (block_size - 1);
            Mask rest = 0;
            if ((c.text_ends | in_rest) != 0) [[unlikely]]
                rest = rest_of_text(c.text_ends | (in_rest & tokens), tokens);
            in_rest = rest >> (block_size - 1);
            stops[k] = c.blanks | c.separators | rest;
        }
        if (checked)
            stops[blocks_] = stops[blocks_ + 1] = static_cast<Mask>(0x5555555555555555);
        in_token_ = in_token;
        in_rest_ = in_rest;
        indexed_ = indexed;
    }

    // The bytes from each of starts to the next blank: each bit of starts
    // carried up through the run of tokens' bytes that it lies in.
    static Mask rest_of_text(Mask starts, Mask tokens)
    {
        for (std::size_t n = 1; n < block_size; n *= 2) {
            starts |= starts << n & tokens;
            tokens &= tokens << n;
        }
        return starts;
    }

    View view() const { return {bytes(), reinterpret_cast<const unsigned char *>(stops_.data()), base_}; }

    // Stage 2: every bound of the index, in order, with the state that
    // outlives a chunk in locals here, which the stores of rows cannot touch,
    // and the places of bytes counted from the index's start.
    void walk()
    {
        Bounds bounds{bounds_.data(), bounds_.data() + blocks_, 0, std::size_t{0} - block_size};
        const View view{bytes() + base_, reinterpret_cast<const unsigned char *>(stops_.data()), 0};
        std::size_t start = 0, next = 0;
        bool ended = true; // whether the token after the last list starts in the index
        if (in_list_) {
            ended = bounds.take(next);
            walk_list(ended ? base_ + next : indexed_);
        }
        int to_list = ended ? bounds.pass(bounds_to_list_) : bounds_to_list_;
        SampleRow *row = next_row_, *rows_end = rows_end_;
        while (ended && to_list == 0 && bounds.take(start)) {
            if (row == rows_end) {
                rows_ += static_cast<std::size_t>(row - counted_);
                const std::span<SampleRow> slots = sample_rows.slots_from(rows_);
                row = counted_ = slots.data();
                rows_end = row + slots.size();
            }
            // The list and the blanks after it end where the next token starts.
            ended = bounds.take(next);
            if (!ended || !take_list(view, *row, start, next)) {
                start_list(*row, base_ + start);
                walk_list(ended ? base_ + next : indexed_);
            }
            ++row;
            to_list = ended ? bounds.pass(between_lists) : between_lists;
        }
        in_list_ = !ended;
        bounds_to_list_ = to_list;
        rows_ += static_cast<std::size_t>(row - counted_);
        next_row_ = counted_ = row;
        rows_end_ = rows_end;
    }

    // Row, in its empty state, for the walk through its list from start.
    void start_list(SampleRow &row, std::size_t start)
    {
        row.reading = 0.0;
        std::memset(row.quantity, 0, sizeof row.quantity);
        row_ = &row;
        walked_ = start;
        after_stop_ = 1;
        changes_ = 0;
        kept_ = 0;
    }

    // Walks the list's stops up to limit, the next token's start, or the
    // index's end, and keeps its items as they end.
    void walk_list(std::size_t limit)
    {
        while (changes_ < changes_wanted && walked_ < limit) {
            const std::size_t bits = std::min(stretch, limit - walked_);
            const Stretch stops = view().stops_at(walked_);
            Stretch changes = (stops ^ (stops << 1 | after_stop_)) & low_bits(bits);
            after_stop_ = shifted_down(stops, bits - 1) & 1;
            for (; changes != 0 && changes_ < changes_wanted; changes &= changes - 1)
                change_[changes_++] = walked_ + first_bit(changes);
            walked_ += bits;
        }
        const auto item = [&](std::size_t k) {
            return std::string_view(bytes() + change_[k], change_[k + 1] - change_[k]);
        };
        if (kept_ <= reading_start && changes_ >= reading_start + 2) {
            row_->reading = to_padded_reading(item(reading_start));
            kept_ = reading_start + 2;
        }
        if (kept_ < changes_wanted && changes_ == changes_wanted) {
            put_name(row_->quantity, item(quantity_start));
            kept_ = changes_wanted;
        }
    }

    // Makes room for a chunk after the bytes still needed: those not yet
    // indexed, and the item that the list is in the middle of, if it is one
    // that is kept: the reading whole, the quantity up to the bytes that the
    // row keeps of it.
    void make_room()
    {
        std::size_t keep = indexed_;
        const bool in_item = in_list_ && changes_ % 2 == 1 && changes_ < changes_wanted;
        const std::size_t item = changes_ - 1;
        if (in_item && item == quantity_start && kept_ <= item &&
            walked_ - change_[item] >= sizeof row_->quantity - 1) {
            // The row holds a longer quantity cut, so the rest of it is only walked.
            put_name(row_->quantity, {bytes() + change_[item], sizeof row_->quantity - 1});
            kept_ = changes_wanted;
        }
        if (in_item && kept_ <= item && (item == reading_start || item == quantity_start))
            keep = change_[item];
        const std::size_t kept = end_ - keep;
        if (size_ - kept < chunk_ + block_size)
            grow(kept + std::max(kept, chunk_) + block_size);
        if (keep != 0)
            std::memmove(bytes(), bytes() + keep, kept);
        for (std::size_t &position : change_)
            position -= std::min(position, keep);
        walked_ -= std::min(walked_, keep);
        indexed_ -= keep;
        end_ = kept;
    }

    void grow(std::size_t size)
    {
        // 8 bytes before the input, which to_padded_reading may read before
        // a reading, and room for a block of blanks after it.
        auto bigger = std::make_unique_for_overwrite<char[]>(front + size + block_size);
        std::memset(bigger.get(), ' ', front);
        if (buf_ != nullptr)
            std::memcpy(bigger.get() + front, bytes(), end_);
        buf_ = std::move(bigger);
        size_ = size;
    }

    char *bytes() const { return buf_.get() + front; }

    static constexpr std::size_t front = 8;
    std::FILE *in_;
    std::size_t chunk_, size_ = 0;
    std::unique_ptr<char[]> buf_;
    std::size_t end_ = 0, indexed_ = 0; // of what was read, and indexed

    // Stage 1's index of the blocks from base_, and what it carries from
    // block to block: whether a token, or the rest of a text after its zero
    // byte, runs on into the next.
    std::size_t base_ = 0, blocks_ = 0;
    std::vector<Mask> bounds_, stops_;
    Mask in_token_ = 0, in_rest_ = 0;

    // Stage 2: the bounds before the next list, and where it stands in a
    // list that runs on past the index.
    int bounds_to_list_ = export_format::header_tokens + export_format::list_token - 1;
    bool in_list_ = false;
    SampleRow *row_ = nullptr, *next_row_ = nullptr, *rows_end_ = nullptr;
    SampleRow *counted_ = nullptr; // the place of row rows_
    std::size_t rows_;
    std::size_t walked_ = 0; // the list's bytes before it are walked
    Stretch after_stop_ = 1; // whether the byte before walked_ is a stop
    std::size_t changes_ = 0, change_[changes_wanted] = {};
    std::size_t kept_ = 0; // the changes whose items are kept
};

} // namespace

Load read_samples(std::FILE *in, std::size_t chunk) { return ExportReader(in, chunk).read(); }

Load load_samples(const char *path)
{
    clear_system_error();
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> in(std::fopen(path, "rb"), std::fclose);
    if (in == nullptr)
        return {false, last_system_error(), {}};
    return read_samples(in.get());
}
