#include "raw_output.hpp"

#include <cstdint>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <stdio.h>
#include <sys/stat.h>
#endif

namespace {

int descriptor(std::FILE *out)
{
#ifdef _WIN32
    return _fileno(out);
#else
    return fileno(out);
#endif
}

} // namespace

void write_through(std::FILE *out)
{
    // A stream in memory has no descriptor, and keeps its buffer.
    if (descriptor(out) < 0)
        return;
    // The report buffers whole blocks. Buffered, stdio would break them: msvcrt
    // into one write a byte for a console, glibc into one write a line for a
    // terminal.
    (void)std::setvbuf(out, nullptr, _IONBF, 0);
#ifdef _WIN32
    (void)_setmode(descriptor(out), _O_BINARY); // the report writes its own CR LF
#endif
}

std::size_t write_limit(std::FILE *out)
{
    const int fd = descriptor(out);
    if (fd < 0)
        return SIZE_MAX;
#ifdef _WIN32
    const bool device = _isatty(fd) != 0;
#else
    struct stat st {};
    const bool device = fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
#endif
    return device ? device_write_limit : SIZE_MAX;
}
