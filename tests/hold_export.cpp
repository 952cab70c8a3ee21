// Holds a file open, as another program would, until its stdin ends:
//   hold_export PATH none|read-write
// none shares the file with nobody; read-write lets others read and write
// it, as Excel and a meter program that is still writing do. It prints
// "held" once the file is open.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "none") != 0 && std::strcmp(argv[2], "read-write") != 0)) {
        std::fprintf(stderr, "usage: hold_export PATH none|read-write\n");
        return 2;
    }
    const DWORD share = std::strcmp(argv[2], "none") == 0 ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
    const HANDLE file = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "hold_export: %s: error %lu\n", argv[1], GetLastError());
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    while (std::getchar() != EOF) {}
    CloseHandle(file);
    return 0;
}
