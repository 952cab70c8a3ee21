/*
 * Grows the sample table by whole segments, left uninitialised so that the large-page hint
 * precedes any row written.
 */
#include "samples.hpp"

#include "platform/large_pages.hpp"

SampleTable sample_rows;
std::size_t sample_count = 0;

void SampleTable::add_segment()
{
    auto segment = std::make_unique_for_overwrite<SampleRow[]>(segment_rows);
    prefer_large_pages(segment.get(), segment_rows * sizeof(SampleRow));
    segments_.push_back(std::move(segment));
}
