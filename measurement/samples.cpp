/*
 * Defines the shared row table and its count, and grows the table by whole segments.
 */
#include "samples.hpp"

SampleTable sample_rows;
std::size_t sample_count = 0;

void SampleTable::add_segment()
{
    constexpr std::size_t size = segment_rows * sizeof(SampleRow);
    // The deleter keeps the size in bytes, not rows.
    std::unique_ptr<SampleRow[], TableDeleter> segment(static_cast<SampleRow *>(allocate_table(size)), {size});
    segments_.push_back(std::move(segment));
}
