#include <string>

#include <gtest/gtest.h>

#include "measurement/byte_search.hpp"

namespace {

// Every byte value at every place of texts that end on and beside the
// sixteen-byte steps, searched from every start.
TEST(ByteSearch, FastSearchesFindWhatThePlainOnesFind)
{
    for (std::size_t size = 0; size <= 50; ++size)
        for (std::size_t place = 0; place < size; ++place)
            for (int byte = 0; byte < 256; ++byte) {
                std::string text(size, 'x');
                text[place] = static_cast<char>(byte);
                for (std::size_t pos = 0; pos <= size; ++pos)
                    if (byte_search::find_space(text, pos) != byte_search::find_space_plain(text, pos) ||
                        (pos < size &&
                         byte_search::commas_or_zeros(text, pos) != byte_search::commas_or_zeros_plain(text, pos))) {
                        FAIL() << "size " << size << ", byte " << byte << " at " << place << ", from " << pos;
                    }
            }
}

} // namespace
