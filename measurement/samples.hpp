#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// One data entry of the export.
struct SampleRow {
    double reading;
    char quantity[30]; // GBK bytes, at most 29, zero-terminated
};

// The rows live in fixed-size blocks, so a growing table is never copied
// and its peak size stays that of the rows themselves.
class SampleTable {
public:
    static constexpr std::size_t block_rows = std::size_t{1} << 18; // 10 MiB

    // The place of the row at index i, for it to be filled in; rows are
    // placed in order from index 0.
    SampleRow &slot(std::size_t i)
    {
        if (i / block_rows == blocks_.size())
            add_block();
        return blocks_[i / block_rows][i % block_rows];
    }

    const SampleRow &operator[](std::size_t i) const { return blocks_[i / block_rows][i % block_rows]; }

private:
    void add_block();

    std::vector<std::unique_ptr<SampleRow[]>> blocks_;
};

extern SampleTable sample_rows;
extern std::size_t sample_count;

// Appends one row per token pair of the export at path. Returns 0, or the
// errno value of the failure to open or read it.
int load_samples(const char *path);
