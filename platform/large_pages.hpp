#pragma once

#include <cstddef>

// Asks the host to back [data, data + size) with large pages: a table of
// hundreds of megabytes then costs a few hundred page faults, not 100,000.
// It is only a hint; where there is no such thing it does nothing.
void prefer_large_pages(void *data, std::size_t size);
