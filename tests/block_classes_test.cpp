#include <string>

#include <gtest/gtest.h>

#include "measurement/block_classes.hpp"

namespace {

using block_classes::Mask;

// A byte at a time, from the format's own table of blanks: what the SSE2
// classes must find.
block_classes::Classes classify_plain(const std::string &block)
{
    block_classes::Classes classes{0, 0, 0};
    for (std::size_t i = 0; i < block_classes::block_size; ++i) {
        const auto byte = static_cast<unsigned char>(block[i]);
        classes.blanks |= Mask{export_format::blank[byte]} << i;
        classes.commas |= Mask{block[i] == export_format::separator} << i;
        classes.text_ends |= Mask{block[i] == export_format::text_end} << i;
    }
    return classes;
}

// Every byte value at every place of a block, among bytes of no class and
// among bytes of every class.
TEST(BlockClasses, FastClassesAreThePlainOnes)
{
    for (const char background : {'x', ' ', ',', '\0', '\r'})
        for (std::size_t place = 0; place < block_classes::block_size; ++place)
            for (int byte = 0; byte < 256; ++byte) {
                std::string block(block_classes::block_size, background);
                block[place] = static_cast<char>(byte);
                const block_classes::Classes fast = block_classes::classify(block.data()),
                                             plain = classify_plain(block);
                if (fast.blanks != plain.blanks || fast.commas != plain.commas || fast.text_ends != plain.text_ends)
                    FAIL() << "byte " << byte << " at " << place << " among " << int{background};
            }
}

} // namespace
