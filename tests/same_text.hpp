#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "bytes.hpp"

// Whether got is wanted; if not, their sizes and where they first differ,
// with the bytes around it. EXPECT_EQ would diff two reports line by line,
// which for a report of megabytes takes gigabytes.
inline ::testing::AssertionResult same_text(const std::string &got, const std::string &wanted)
{
    if (got == wanted)
        return ::testing::AssertionSuccess();
    const auto differ = std::mismatch(got.begin(), got.end(), wanted.begin(), wanted.end()).first;
    const auto at = static_cast<std::size_t>(differ - got.begin());
    const auto line = static_cast<std::size_t>(std::count(got.begin(), differ, '\n')) + 1;
    const std::size_t from = at < 32 ? 0 : at - 32;
    return ::testing::AssertionFailure() << "got " << got.size() << " bytes, wanted " << wanted.size()
                                         << "; they first differ at byte " << at << ", in line " << line
                                         << ". From byte " << from << ", got:\n"
                                         << hexdump(got.substr(from, 64)) << "\nwanted:\n"
                                         << hexdump(wanted.substr(from, 64));
}
