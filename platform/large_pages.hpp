#pragma once

#include <cstddef>

// Memory for a table of size bytes, which nothing has written. Where the host
// gives large pages to any program that asks, a table of one or more is
// aligned to one and asked to be backed by them: a table of hundreds of
// megabytes then costs a few hundred page faults, not 100,000. Elsewhere it
// is memory as operator new gives it. Throws std::bad_alloc.
void *allocate_table(std::size_t size);

// Frees a table of allocate_table's, of the size it was allocated at.
void free_table(void *data, std::size_t size) noexcept;

// Frees a table of allocate_table's, of size bytes, held by a std::unique_ptr.
struct TableDeleter {
    std::size_t size;
    void operator()(void *data) const noexcept { free_table(data, size); }
};
