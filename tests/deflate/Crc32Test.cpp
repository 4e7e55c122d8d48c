// SPDX-License-Identifier: GPL-3.0-or-later
#include "deflate/Crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

// Checks Crc32 against known values, both in one go and carried on from an earlier result, then
// checks that Crc32Combine gets the same value from two CRCs and the second run's length.
std::uint32_t Of(const std::string& text) {
    return Crc32(0, text.data(), text.size());
}

TEST(Crc32, KnownValuesAndCarriedOn) {
    EXPECT_EQ(Of(""), 0u);
    EXPECT_EQ(Of("123456789"), 0xCBF43926u);  // the check value of the ZIP CRC-32
    EXPECT_EQ(Crc32(Of("12345"), "6789", 4), 0xCBF43926u);
}

TEST(Crc32, CombinedIsTheCrcOfTheRunsJoined) {
    // Placed second, this run makes the combined length 100000; placed first, the length is only
    // the 4 of "tail".
    const std::string big(100000, 'x');
    const struct {
        std::string first, second;
    } cases[] = {{"", ""},          {"", "abc"},   {"abc", ""},
                 {"1234", "56789"}, {big, "tail"}, {"head", big}};
    for (const auto& c : cases) {
        EXPECT_EQ(Crc32Combine(Of(c.first), Of(c.second), c.second.size()), Of(c.first + c.second))
            << c.first.size() << " + " << c.second.size();
    }
}

}  // namespace
}  // namespace velmora
