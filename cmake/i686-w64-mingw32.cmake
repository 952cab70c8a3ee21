# 32-bit Windows console program, built with Debian's g++-mingw-w64-i686.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

# The posix thread variant: GoogleTest needs std::mutex, which the win32
# variant lacks. Linked statically, it adds no DLL.
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Tests and try_run start the programs under Wine, in a prefix of the build
# tree's own; without WINEDEBUG its warnings would mix with their output.
# wine_retry.sh runs a program once more when Wine itself crashes.
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix"
    sh "${CMAKE_CURRENT_LIST_DIR}/../tests/wine_retry.sh" wine)

# The SSE2 arithmetic comes from the hidden preset sse2 (CMakePresets.json).
# No DLLs beyond Windows' own, and 4 GiB of address space on 64-bit Windows
# instead of 2 GiB, which a year of 1-second readings needs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--large-address-aware")
