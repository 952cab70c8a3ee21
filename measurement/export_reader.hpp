#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "samples.hpp"

// The row that one comma list gives.
SampleRow parse_list(std::string_view list);

// Appends one row per token pair after the header token of in, reading it
// chunk bytes at a time. Returns 0, or the errno value of a read error.
int read_samples(std::FILE *in, std::size_t chunk = std::size_t{1} << 20);
