#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "export_format.hpp"
#include "platform/large_pages.hpp"
#include "platform/system_error.hpp"

// One data entry of the export.
struct SampleRow {
    double reading;
    char quantity[export_format::quantity_size]; // GBK bytes, zero-terminated
};

// Whether quantity is the whole text name, its terminating zero included.
template <std::size_t N>
bool has_name(const char (&quantity)[export_format::quantity_size], const char (&name)[N])
{
    static_assert(N <= export_format::quantity_size);
    return std::memcmp(quantity, name, N) == 0;
}

// The rows live in segments of a fixed size, so a growing table is never copied
// and its peak size stays that of the rows themselves.
class SampleTable {
public:
    static constexpr std::size_t segment_rows = std::size_t{1} << 18; // 10 MiB, 5 large pages

    // The place of the row at index i, for it to be filled in; rows are
    // placed in order from index 0.
    SampleRow &slot(std::size_t i)
    {
        if (i / segment_rows == segments_.size())
            add_segment();
        return segments_[i / segment_rows][i % segment_rows];
    }

    // The places from index i to the end of its segment, for rows to be
    // filled in one after the other.
    std::span<SampleRow> slots_from(std::size_t i)
    {
        SampleRow &first = slot(i);
        return {&first, segment_rows - i % segment_rows};
    }

    const SampleRow &operator[](std::size_t i) const { return segments_[i / segment_rows][i % segment_rows]; }

    // Calls f with the first count rows in order, the rows of one segment at
    // a time.
    template <class F>
    void for_each_segment(std::size_t count, F f) const
    {
        for (std::size_t segment = 0; count != 0; ++segment) {
            const std::size_t n = std::min(count, segment_rows);
            f(std::span<const SampleRow>(segments_[segment].get(), n));
            count -= n;
        }
    }

private:
    void add_segment();

    std::vector<std::unique_ptr<SampleRow[], TableDeleter>> segments_;
};

// The rows of the export, the first sample_count of them filled in. The
// reader (export_reader.cpp) writes both, appending after the rows that
// are there, so that a caller sets sample_count to 0 before a load; the
// unit tests write them directly. The passes (screening/passes.cpp) and
// the notes on the export (screening/explain.cpp) read them, after the
// load; main empties sample_rows when memory runs out.
extern SampleTable sample_rows;
extern std::size_t sample_count;

// The most bytes of the export's start that a load keeps: enough for the
// signature of any file format that an export can be taken for, and for
// its first lines, which show how its items are separated.
inline constexpr std::size_t kept_start = 4096;

// How a load of the export went.
struct Load {
    bool opened; // whether the file opened
    SystemError error; // why the open or a read failed; none when it was read to its end
    std::string start; // the file's first bytes, up to kept_start
    bool line_end = false; // whether the file's last byte ends a line (LF or CR)
    bool half_row = false; // whether the file ends in a row's first token, before its list
    // The rows whose reading holds no number at its start, or reads nan, in
    // row order; their reading is 0.0 or nan all the same.
    std::vector<const SampleRow *> rows_without_number = {};
};
