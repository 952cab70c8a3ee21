#include <algorithm>
#include <cstdint>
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
                const BlockClasses fast = block_classes::classify(block.data()),
                                   plain = block_classes::classify_plain(block.data());
                if (fast.blanks != plain.blanks || fast.commas != plain.commas || fast.zeros != plain.zeros)
                    FAIL() << "byte " << byte << " at " << place << " among " << int{background};
            }
}

// The masks of a run of blocks stop before the first block that holds a
// zero byte, wherever in the run and in the block it is.
TEST(BlockClasses, RunsOfBlocksStopBeforeAZeroByte)
{
    constexpr unsigned count = 5;
    std::string bytes;
    for (unsigned i = 0; i < count * block_classes::block_size; ++i)
        bytes += " ,x\r\t1"[i * 7 % 6];
    for (unsigned zero_at = 0; zero_at <= bytes.size(); ++zero_at) {
        SCOPED_TRACE("zero byte at " + std::to_string(zero_at));
        std::string run = bytes;
        if (zero_at < run.size())
            run[zero_at] = '\0';
        std::uint16_t blanks[count], commas[count];
        const unsigned classified = block_classes::classify_blocks(run.data(), count, blanks, commas);
        ASSERT_EQ(classified, std::min(count, zero_at / block_classes::block_size));
        for (unsigned i = 0; i < classified; ++i) {
            const BlockClasses plain =
                block_classes::classify_plain(run.data() + std::size_t{i} * block_classes::block_size);
            EXPECT_EQ(blanks[i], plain.blanks);
            EXPECT_EQ(commas[i], plain.commas);
        }
    }
}

} // namespace
