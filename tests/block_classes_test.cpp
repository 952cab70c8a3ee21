#include <string>

#include <gtest/gtest.h>

#include "measurement/block_classes.hpp"

namespace {

// Every byte value at every place of a block, among bytes of no class and
// among bytes of every class.
TEST(BlockClasses, FastClassesAreThePlainOnes)
{
    for (const char background : {'x', ' ', ',', '\0', '\r'})
        for (unsigned place = 0; place < block_classes::block_size; ++place)
            for (int byte = 0; byte < 256; ++byte) {
                std::string block(block_classes::block_size, background);
                block[place] = static_cast<char>(byte);
                const BlockClasses fast = block_classes::classes_of(block.data()),
                                   plain = block_classes::classify_plain(block.data());
                const ListStops fast_stops = block_classes::list_stops(block.data()),
                                plain_stops = block_classes::list_stops_plain(block.data());
                if (fast.blanks != plain.blanks || fast.commas != plain.commas || fast.zeros != plain.zeros ||
                    fast_stops.lows != plain_stops.lows || fast_stops.commas != plain_stops.commas)
                    FAIL() << "byte " << byte << " at " << place << " among " << int{background};
            }
}

} // namespace
