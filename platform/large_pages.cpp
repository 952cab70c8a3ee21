/*
 * Passes the large-page hint to the kernel on Linux and does nothing elsewhere.
 */
#include "large_pages.hpp"

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

void prefer_large_pages(void *data, std::size_t size)
{
    // madvise takes whole pages; only those inside the block are named.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // The start rounds up and the end down: with 4096-byte pages, 10000 bytes from 5000 give 8192
    // to 12288.
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = (begin + size) / page * page;
    if (first < last)
        (void)madvise(static_cast<char *>(data) + (first - begin), last - first, MADV_HUGEPAGE);
}
#else
void prefer_large_pages(void *, std::size_t) {}
#endif
