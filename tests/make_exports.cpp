// Writes count generated exports into a directory, from a seed: rows of
// every quantity whose readings are number texts of every shape, with now
// and then a header with a blank, a line without one, or empty items.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "bytes.hpp"
#include "number_texts.hpp"

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_exports DIR COUNT SEED\n");
        return 2;
    }
    const std::string dir = argv[1];
    const long count = std::strtol(argv[2], nullptr, 10);
    std::mt19937_64 random(std::strtoull(argv[3], nullptr, 10));
    const std::string quantities[] = {gbk_active_power, gbk_active_power,  gbk_active_power,       gbk_reactive_power,
                                      gbk_voltage,      utf8_active_power, gbk_active_power + "x", ""};
    for (long n = 0; n < count; ++n) {
        std::string bytes =
            random() % 8 == 0 ? "date time,value,unit,phase,quantity\r\n" : "time,value,unit,phase,quantity\r\n";
        const auto rows = 1 + number_texts::below(random, 120);
        for (std::uint64_t i = 0; i < rows; ++i) {
            const std::string reading = number_texts::number_text(random);
            const std::string &quantity = quantities[number_texts::below(random, std::size(quantities))];
            switch (number_texts::below(random, 10)) {
            case 0:
                bytes += "2021-06-01T00:00:00,,," + reading + ",kW,A,,," + quantity + ",\n";
                break;
            case 1:
                bytes += "2021-06-01 00:00:00," + reading + ",kW,A\r\n";
                break;
            default:
                bytes += "2021-06-01 00:00:00," + reading + ",kW,A," + quantity + "\r\n";
                break;
            }
        }
        char name[32];
        std::snprintf(name, sizeof name, "/gen-%05ld.csv", n);
        std::ofstream(dir + name, std::ios::binary) << bytes;
    }
    return 0;
}
