#include "samples.hpp"

#include "platform/large_pages.hpp"

SampleTable sample_rows;
std::size_t sample_count = 0;

void SampleTable::add_block()
{
    auto block = std::make_unique_for_overwrite<SampleRow[]>(block_rows);
    prefer_large_pages(block.get(), block_rows * sizeof(SampleRow));
    blocks_.push_back(std::move(block));
}
