#include "large_pages.hpp"

#include <new>

#ifdef __linux__
#include <sys/mman.h>

#include <cstdio>
#include <cstring>

namespace {

// A transparent huge page of x86 hosts. Only the huge pages that lie whole
// inside a table can back it, so a table starts one and ends one.
constexpr std::size_t large_page = std::size_t{2} << 20;

// Whether the kernel makes huge pages of memory that asks for them: its
// setting is "always" or "madvise", not "never", and it has the setting.
bool has_large_pages()
{
    static const bool has = [] {
        std::FILE *const setting = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "rb");
        if (setting == nullptr)
            return false;
        char text[80] = {};
        const std::size_t got = std::fread(text, 1, sizeof text - 1, setting);
        (void)std::fclose(setting);
        return got != 0 && std::strstr(text, "[never]") == nullptr;
    }();
    return has;
}

// Tables smaller than a large page take memory as any other.
bool in_large_pages(std::size_t size) { return size >= large_page && has_large_pages(); }

} // namespace

void *allocate_table(std::size_t size)
{
    if (!in_large_pages(size))
        return ::operator new(size);
    // Only the pages that are used are ever touched, up to the large page
    // that the last of them lies in.
    const std::size_t whole = (size + large_page - 1) / large_page * large_page;
    void *const data = ::operator new (whole, std::align_val_t{large_page});
    (void)madvise(data, whole, MADV_HUGEPAGE);
    return data;
}

void free_table(void *data, std::size_t size) noexcept
{
    if (in_large_pages(size))
        ::operator delete (data, std::align_val_t{large_page});
    else
        ::operator delete(data);
}
#else
void *allocate_table(std::size_t size) { return ::operator new(size); }

void free_table(void *data, std::size_t) noexcept { ::operator delete(data); }
#endif
