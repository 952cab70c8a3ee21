/*
 * Picks one errno value for a stream failure; call it before anything else can change errno or the
 * Win32 error.
 */
#include "stream_error.hpp"

#include <cerrno>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

int stream_error()
{
    const int saved = errno;
#ifdef _WIN32
    // msvcrt turns each of these into EINVAL, "Invalid argument".
    switch (GetLastError()) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
        return EPIPE;
    case ERROR_NOT_READY:
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
        return EIO;
    default:
        break;
    }
#endif
    // errno may still be 0 here; EIO keeps the result nonzero.
    return saved != 0 ? saved : EIO;
}
