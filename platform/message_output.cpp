#include "message_output.hpp"

#include <string>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

#include "console.hpp"
#include "wide_text.hpp"

void write_message(std::FILE *err, std::string_view text)
{
    const std::wstring wide = to_wide(text);
    if (is_console(err)) {
        const std::wstring line = wide + L"\r\n";
        DWORD written = 0;
        std::fflush(err);
        (void)WriteConsoleW(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(err))), line.data(),
                            static_cast<DWORD>(line.size()), &written, nullptr);
        return;
    }
    // A text stream writes the line end as the host's. msvcrt buffers a
    // stderr that is not a console, and the line must show before the wait.
    const std::string line = to_code_page(wide, CP_ACP) + "\n";
    (void)std::fwrite(line.data(), 1, line.size(), err);
    (void)std::fflush(err);
}
#else
void write_message(std::FILE *err, std::string_view text)
{
    const std::string line = std::string(text) + "\n";
    (void)std::fwrite(line.data(), 1, line.size(), err);
}
#endif
