#include "raw_output.hpp"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

void write_through(std::FILE *out)
{
    // msvcrt breaks a block for a console into one write a byte unless the
    // stream is unbuffered, and in text mode it translates line ends.
    (void)std::setvbuf(out, nullptr, _IONBF, 0);
#ifdef _WIN32
    (void)_setmode(_fileno(out), _O_BINARY);
#endif
}
