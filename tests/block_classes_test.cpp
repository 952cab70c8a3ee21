#include <string>

#include <gtest/gtest.h>

#include "measurement/block_classes.hpp"

namespace {

// Every byte value at every place of a block, among bytes of no class and
// among bytes of every class: the fast classes against the format's own
// table of blanks, through the plain ones.
TEST(BlockClasses, FastClassesAreThePlainOnes)
{
    for (const char background : {'x', ' ', ',', '\0', '\r'})
        for (std::size_t place = 0; place < block_classes::block_size; ++place)
            for (int byte = 0; byte < 256; ++byte) {
                std::string block(block_classes::block_size, background);
                block[place] = static_cast<char>(byte);
                const block_classes::Classes fast = block_classes::classify(block.data()),
                                             plain = block_classes::classify_plain(block.data());
                if (fast.blanks != plain.blanks || fast.separators != plain.separators ||
                    fast.text_ends != plain.text_ends)
                    FAIL() << "byte " << byte << " at " << place << " among " << int{background};
            }
}

} // namespace
