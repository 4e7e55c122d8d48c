// SPDX-License-Identifier: GPL-3.0-or-later
// What a pass makes of the messages left out: the texts cut out of the source's .dat (never
// one a kept message still points at), where the kept texts then lie, the counts of a range of
// records and the reader pairs added to the destination's copies.
#include <gtest/gtest.h>

#include <vector>

#include "merge/SourceOverlap.h"

namespace velmora {
namespace {

using Span = SourceOverlap::Span;

struct CutCase {
    const char* what;
    std::vector<Span> leftOut;
    std::vector<Span> kept;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> cuts;  // offset, length
    std::vector<std::pair<std::uint64_t, std::uint64_t>> moved;  // kept offset -> new offset
};

TEST(SourceOverlap, CutsTheLeftOutTextsThatNoKeptOneShares) {
    const CutCase cases[] = {
        {"none left out", {}, {{0, 10}, {10, 5}}, {}, {{0, 0}, {10, 10}}},
        {"the first and the last", {{0, 10}, {20, 5}}, {{10, 10}}, {{0, 10}, {20, 5}}, {{10, 0}}},
        {"two side by side, made one", {{10, 5}, {15, 5}}, {{0, 10}, {20, 4}}, {{10, 10}},
         {{0, 0}, {20, 10}}},
        {"a text a kept message shares", {{0, 10}}, {{0, 10}, {10, 3}}, {}, {{0, 0}, {10, 10}}},
        {"partly shared", {{0, 10}}, {{4, 2}, {10, 3}}, {{0, 4}, {6, 4}}, {{4, 0}, {10, 2}}},
        {"empty texts cut nothing", {{5, 0}}, {{0, 5}, {5, 5}}, {}, {{0, 0}, {5, 5}}},
        {"given out of order", {{30, 5}, {0, 5}}, {{5, 25}}, {{0, 5}, {30, 5}}, {{5, 0}}},
    };
    for (const auto& c : cases) {
        SourceOverlap overlap;
        overlap.finish(c.leftOut, c.kept);
        std::vector<std::pair<std::uint64_t, std::uint64_t>> cuts;
        std::uint64_t bytes = 0;
        for (const auto& cut : overlap.cuts()) {
            cuts.emplace_back(cut.offset, cut.length);
            bytes += cut.length;
        }
        EXPECT_EQ(cuts, c.cuts) << c.what;
        EXPECT_EQ(overlap.cutBytes(), bytes) << c.what;
        for (const auto& [from, to] : c.moved) EXPECT_EQ(overlap.keptOffset(from), to) << c.what;
    }
}

TEST(SourceOverlap, CountsRangesAndAddsPairs) {
    SourceOverlap overlap;
    const auto pair = [](std::uint8_t flags, std::uint8_t marks) {
        XtiRecord r;
        r.bytes() = {flags, marks};
        return r;
    };
    // Given in the destination's order, as the comparison finds them.
    overlap.add({7, 2, pair(0x02, 0x00), true, "1"});
    overlap.add({3, 0, pair(0x00, 0x01), false, "1"});
    overlap.add({4, 9, pair(0x00, 0x00), true, "2"});
    overlap.finish({}, {});
    EXPECT_EQ(overlap.count(), 3);
    EXPECT_TRUE(overlap.leftOut(3));
    EXPECT_FALSE(overlap.leftOut(5));
    EXPECT_EQ(overlap.leftOutAmong(0, 3), 0);
    EXPECT_EQ(overlap.leftOutAmong(3, 5), 3);
    EXPECT_EQ(overlap.leftOutAmong(4, 3), 1);
    EXPECT_EQ(overlap.personalAmong(3, 5), 2);
    EXPECT_EQ(overlap.joined(2, pair(0x01, 0x04)).bytes(), pair(0x03, 0x04).bytes());
    EXPECT_EQ(overlap.joined(0, pair(0x11, 0x00)).bytes(), pair(0x11, 0x01).bytes());
    EXPECT_EQ(overlap.joined(1, pair(0x20, 0x08)).bytes(), pair(0x20, 0x08).bytes());  // none
}

}  // namespace
}  // namespace velmora
