#pragma once

#include <cstddef>
#include <cstdio>

#include "samples.hpp"

// A size whose buffer stays in a core's second-level cache.
inline constexpr std::size_t default_chunk = std::size_t{1} << 18;

// Every read starts a page. The kernel copies the page cache's pages to
// memory 1 to 31 bytes into a page at a quarter of its speed elsewhere: on
// an AMD EPYC (Zen 3) under Linux 7.3, reads of 256 KiB from a 423 MB export
// in the page cache took 0.18 s at those offsets, and 0.045 to 0.051 s at 0
// and at every offset from 32 to 4064 by 32. Reads of 1.4.0 landed 24 bytes in.
inline constexpr std::size_t read_page = 4096;

// Appends one row per token pair after the header token of in, reading it
// chunk bytes at a time.
Load read_samples(std::FILE *in, std::size_t chunk = default_chunk);

// Appends one row per token pair of the export at path.
Load load_samples(const char *path);

#ifdef POWERSCREEN_CHECKED
// What the test build's reader takes from its tests, and tells them.
struct ReaderChecks {
    // The bytes past what was read, where a stray read lands first: blanks
    // and commas, which end the item that reaches them, or digits, which are
    // neither, so that no fill stands in for a blank that the reader must
    // write.
    enum class Fill { separators, digits } fill = Fill::separators;
    // The most bytes that a read held over from the chunk before it, besides
    // a reading, which is held whole.
    std::size_t most_held_over = 0;
};
extern ReaderChecks reader_checks;
#endif
