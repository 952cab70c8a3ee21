// Prints the export of tests/meter_shapes.hpp that bench/make_export.awk
// writes for the same shape, rows and GBK header cut to header_bytes, so
// that a test can hold the two to the same bytes:
//   print_meter_shape SHAPE ROWS HEADER_BYTES
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "meter_shapes.hpp"

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: print_meter_shape SHAPE ROWS HEADER_BYTES\n");
        return 2;
    }
    for (const meter_shapes::Shape shape : meter_shapes::all)
        if (std::strcmp(meter_shapes::name(shape), argv[1]) == 0) {
            const std::string bytes = meter_shapes::header(shape, true, std::strtoul(argv[3], nullptr, 10)) +
                                      meter_shapes::line_end(shape) + meter_shapes::rows(shape, std::atoi(argv[2]));
            return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() ? 0 : 1;
        }
    std::fprintf(stderr, "print_meter_shape: no such shape: %s\n", argv[1]);
    return 2;
}
