/*
 * Captures why a host call failed and answers questions about it. Call clear_system_error before
 * the call and last_system_error straight after it fails, since errno and the Win32 error are
 * per-thread state that a later call may overwrite. The SystemError copy can then be tested or put
 * into words at any time.
 */
#include "system_error.hpp"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "wide_text.hpp"
#endif

void clear_system_error()
{
    errno = 0;
#ifdef _WIN32
    SetLastError(ERROR_SUCCESS);
#endif
}

SystemError last_system_error()
{
    SystemError error{errno, 0};
#ifdef _WIN32
    error.win32 = GetLastError();
#endif
    // A SystemError is true only when number is nonzero, so a failure that left errno at 0 still
    // needs a value.
    if (error.number == 0)
        error.number = EIO;
    return error;
}

bool is_not_found(SystemError error) { return error.number == ENOENT; }

bool is_held_elsewhere([[maybe_unused]] SystemError error)
{
#ifdef _WIN32
    return error.win32 == ERROR_SHARING_VIOLATION || error.win32 == ERROR_LOCK_VIOLATION;
#else
    return false;
#endif
}

std::string reason_text(SystemError error)
{
#ifdef _WIN32
    if (error.win32 != 0) {
        wchar_t text[512];
        // Language 0: the user's, as Windows picks it for the thread.
        const DWORD size = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                          error.win32, 0, text, static_cast<DWORD>(std::size(text)), nullptr);
        // FormatMessageW returns 0 on failure, which leaves reason empty and falls through to
        // strerror.
        std::wstring_view reason(text, size);
        // The text ends in a line end, and may break its lines.
        while (!reason.empty() && (reason.back() == L'\r' || reason.back() == L'\n' || reason.back() == L' '))
            reason.remove_suffix(1);
        if (!reason.empty()) {
            std::string utf8 = to_utf8(reason);
            for (char &c : utf8)
                if (c == '\r' || c == '\n')
                    c = ' ';
            return utf8;
        }
    }
#endif
    return std::strerror(error.number);
}
