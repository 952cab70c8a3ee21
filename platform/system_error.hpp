#pragma once

#include <cstdint>
#include <string>

// Why a call to the host failed, saved as it returned: the C library's
// errno value and, on Windows, the Win32 error behind it (0 where the
// failure was the C library's own).
struct SystemError {
    int number = 0;
    std::uint32_t win32 = 0;

    explicit operator bool() const { return number != 0; }
};

// Forgets the last failure. Call it before a call whose failure is read
// with last_system_error, so that an older Win32 error is not taken for it.
void clear_system_error();

// The failure of the call that has just failed.
SystemError last_system_error();

// Whether the failure was that no file or folder has the name.
bool is_not_found(SystemError error);

// Whether another program holds the file open without sharing it, or holds
// a lock on it: the host's sharing and lock violations.
bool is_held_elsewhere(SystemError error);

// The reason in words, UTF-8: Windows' own text in the user's language where
// there is a Win32 error, otherwise the C library's.
std::string reason_text(SystemError error);
