#pragma once

#include <cstddef>
#include <cstdio>

#include "samples.hpp"

// Appends one row per token pair after the header token of in, reading it
// chunk bytes at a time: by default a size whose buffer stays in a core's
// second-level cache. Returns 0, or the errno value of a read error.
int read_samples(std::FILE *in, std::size_t chunk = std::size_t{1} << 18);
