#pragma once

#include <cstddef>
#include <cstdio>

#include "samples.hpp"

// A size whose buffer stays in a core's second-level cache.
inline constexpr std::size_t default_chunk = std::size_t{1} << 18;

// Appends one row per token pair after the header token of in, reading it
// chunk bytes at a time.
Load read_samples(std::FILE *in, std::size_t chunk = default_chunk);
