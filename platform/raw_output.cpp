#include "raw_output.hpp"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

void write_untranslated(std::FILE *out) { (void)_setmode(_fileno(out), _O_BINARY); }
#else
void write_untranslated(std::FILE *) {}
#endif
