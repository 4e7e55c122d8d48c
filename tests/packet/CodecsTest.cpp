// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "packet/Codecs.h"

namespace velmora {
namespace {

// Each value is cut to its low eight bits. The vector may be of any length, so a case can hold
// fewer bytes than a word needs, or none.
std::vector<std::uint8_t> bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

TEST(Codecs, KnownValues) {
    struct WordCase { std::int32_t value; WordBytes encoded; };
    for (const auto& c : {WordCase{0, {0x00, 0x00}}, WordCase{255, {0xFF, 0x00}},
                          WordCase{256, {0x00, 0x01}}, WordCase{65535, {0xFF, 0xFF}}}) {
        EXPECT_EQ(EncodeWord(c.value), c.encoded) << c.value;
    }
    struct DecodeCase { std::vector<std::uint8_t> text; std::int32_t word; std::int32_t lng; };
    // The low byte comes first: 0x34 + 0x12 * 256 = 4660. A word takes the first two bytes and
    // ignores the rest, so 01 02 03 gives 513; fewer than two give 0. A long needs four bytes, and
    // with the top bit set it reads as 0, not as a negative number.
    const std::vector<DecodeCase> decodes = {
        {bytes({0x34, 0x12}), 4660, 0},
        {bytes({0x00, 0x80}), 32768, 0},
        {bytes({0xFF, 0xFF}), 65535, 0},
        {bytes({0x01}), 0, 0},
        {bytes({}), 0, 0},
        {bytes({0xFF, 0xFF, 0xFF, 0x7F}), 65535, 2147483647},
        {bytes({0x00, 0x00, 0x00, 0x80}), 0, 0},
        {bytes({0xFF, 0xFF, 0xFF, 0xFF}), 65535, 0},
        {bytes({0x01, 0x02, 0x03}), 513, 0},
    };
    for (const auto& c : decodes) {
        EXPECT_EQ(DecodeWord(c.text), c.word);
        EXPECT_EQ(DecodeLong(c.text), c.lng);
    }
    EXPECT_EQ(EncodeLong(65536), (LongBytes{0x00, 0x00, 0x01, 0x00}));
    EXPECT_EQ(EncodeLong(2147483647), (LongBytes{0xFF, 0xFF, 0xFF, 0x7F}));
    EXPECT_EQ(EncodeLong(0), (LongBytes{0, 0, 0, 0}));
}

TEST(Codecs, EveryWordSurvivesARoundTrip) {
    // The counter is wider than a word, so it can reach 65536 and end the loop.
    for (std::int32_t v = 0; v <= 65535; ++v) {
        const auto b = EncodeWord(v);
        ASSERT_EQ(DecodeWord(b), v);
    }
}

TEST(Codecs, LongsSurviveARoundTrip) {
    // These values stand on both sides of each byte boundary and at the top of the range.
    std::vector<std::int32_t> values = {0, 1, 255, 256, 65535, 65536, 16777215, 16777216,
                                        2147483646, 2147483647};
    // The fixed seed gives the engine the same sequence in each run.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> spread(0, 2147483647);
    for (int i = 0; i < 5000; ++i) values.push_back(spread(random));
    for (auto v : values) ASSERT_EQ(DecodeLong(EncodeLong(v)), v) << v;
}

}  // namespace
}  // namespace velmora
