#include "samples.hpp"

SampleTable sample_rows;
std::size_t sample_count = 0;

void SampleTable::store(std::size_t i, const SampleRow &row)
{
    if (i / block_rows == blocks_.size())
        blocks_.push_back(std::make_unique_for_overwrite<SampleRow[]>(block_rows));
    blocks_[i / block_rows][i % block_rows] = row;
}
