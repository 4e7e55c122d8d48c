// SPDX-License-Identifier: GPL-3.0-or-later
// Merges of packets whose hosts list their areas in an order of their own: every area once, the
// groups in the order of the merged area list, each area's messages the source's first.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "merge/MergePass.h"
#include "merge/MergeTestSupport.h"
#include "packet/PacketCheck.h"
#include "support/PacketBuilder.h"
#include "support/PacketReader.h"

namespace velmora {
namespace {

using test::PacketSpec;
using test::WorkTree;

namespace fs = std::filesystem;

// Areas in the given order, tagged with side and number ("TAGS5"), two messages each in the
// source and one in the destination, one of them personal. Senders count the side's messages
// of the area across repeated listings ("S5.1", "S5.2", ...); reader pairs are the side's
// letter and the message's place in the side's .fti.
PacketSpec Side(const std::string& side, const std::vector<std::string>& numbers) {
    PacketSpec spec;
    std::map<std::string, int> seen;
    std::uint8_t place = 0;
    for (const auto& n : numbers) {
        auto area = test::Area(n, side == "S" ? 2 : 1, side + n);
        area.personal = 1;
        for (auto& m : area.messages) {
            m.from = side + n + "." + std::to_string(++seen[n]);
            m.xti = {static_cast<std::uint8_t>(side[0]), ++place};
        }
        spec.areas.push_back(std::move(area));
    }
    return spec;
}

std::string Trimmed(std::string_view number) {
    return std::string(number.substr(0, number.find('\0')));
}

struct Expected {
    std::string from;
    std::array<std::uint8_t, 2> xti;
};

// The messages of the area, the source's first, each side's in its .fti order; a message whose
// pair lies past the end of its side's .xti has two zero bytes.
std::vector<Expected> MessagesOf(const std::string& number, const PacketSpec& source,
                                 std::size_t sourcePairs, const PacketSpec& destination) {
    std::vector<Expected> out;
    for (const auto* spec : {&source, &destination}) {
        std::size_t place = 0;
        for (const auto& area : spec->areas) {
            for (const auto& m : area.messages) {
                const bool paired = spec != &source || place < sourcePairs;
                if (area.number == number) {
                    out.push_back({m.from, paired ? m.xti : std::array<std::uint8_t, 2>{0, 0}});
                }
                ++place;
            }
        }
    }
    return out;
}

// Merges work1 into work2 and checks the result against the two packets: the area list as
// tagged, one group per area in its order, each group's messages the source's first.
void ExpectMerge(const WorkTree& w, const PacketSpec& source, const PacketSpec& destination,
                 const std::vector<std::string>& tags, std::size_t sourcePairs) {
    TransferBuffer buffer;
    const auto result = RunMergePass(w.work1, w.work2, w.work3, "kestrove", buffer, {});
    ASSERT_EQ(result.outcome, MergePassOutcome::Merged) << result.status.detail();
    test::InstallResults(w.work3, w.work2);
    const auto merged = test::ReadPacketFolder(w.work2, "kestrove");

    std::vector<std::string> mergedTags;
    for (const auto& a : merged.areas) mergedTags.push_back(a.echoTag());
    EXPECT_EQ(mergedTags, tags);

    // Every area here has messages: the groups follow the area list exactly.
    ASSERT_EQ(merged.groups.size(), merged.areas.size());
    std::size_t before = 0;
    for (std::size_t g = 0; g < merged.groups.size(); ++g) {
        const auto& group = merged.groups[g];
        const auto number = Trimmed(group.record.areaNumber());
        SCOPED_TRACE("area " + number);
        EXPECT_EQ(group.record.areaNumber(), merged.areas[g].areaNumber());
        EXPECT_EQ(group.record.ftiOffset(), static_cast<std::int32_t>(186 * before));
        const auto expected = MessagesOf(number, source, sourcePairs, destination);
        ASSERT_EQ(group.messages.size(), expected.size());
        EXPECT_EQ(group.record.totalMessages(), static_cast<int>(expected.size()));
        int listings = 0;
        for (const auto* spec : {&source, &destination}) {
            for (const auto& a : spec->areas) listings += a.number == number;
        }
        EXPECT_EQ(group.record.personalMessages(), listings);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(group.messages[i].record.from(), expected[i].from);
            EXPECT_EQ(group.messages[i].xti, expected[i].xti) << expected[i].from;
        }
        before += expected.size();
    }
    EXPECT_EQ(merged.xtiSize, 2 * before);
    EXPECT_EQ(result.messageCount, static_cast<std::int32_t>(before));

    const auto check = CheckPacket(w.work2, "kestrove");
    EXPECT_TRUE(check.sound()) << check.summary();
}

TEST(UnorderedAreas, EachAreaOnceGroupsInAreaListOrderSourceMessagesFirst) {
    struct Case {
        const char* what;
        std::vector<std::string> destination;
        std::vector<std::string> source;
        std::vector<std::string> tags;  // the merged area list: side and number of each record
        std::size_t sourcePairs = 99;   // .xti pairs the source holds
    };
    const Case cases[] = {
        {"ascending", {"1", "2", "5"}, {"2", "3"}, {"TAGD1", "TAGS2", "TAGS3", "TAGD5"}},
        {"disjoint, ascending", {"1", "3"}, {"2", "4"}, {"TAGD1", "TAGS2", "TAGD3", "TAGS4"}},
        {"destination not ascending, shared area", {"10", "2"}, {"2"}, {"TAGD10", "TAGS2"}},
        {"reversed",
         {"9", "5", "1"},
         {"10", "5", "2"},
         {"TAGD9", "TAGS5", "TAGS2", "TAGD1", "TAGS10"}},
        {"reversed, source .xti short",
         {"9", "5", "1"},
         {"10", "5", "2"},
         {"TAGD9", "TAGS5", "TAGS2", "TAGD1", "TAGS10"},
         1},
        {"tags and numbers interleaved",
         {"NET", "3", "LOCAL", "1"},
         {"3", "ZED", "1", "NET"},
         {"TAGSNET", "TAGS3", "TAGSZED", "TAGDLOCAL", "TAGS1"}},
        {"disjoint subsets", {"20", "10"}, {"15", "5"}, {"TAGD20", "TAGD10", "TAGS15", "TAGS5"}},
        {"destination empty", {}, {"3", "1"}, {"TAGS3", "TAGS1"}},
        {"source empty", {"3", "1"}, {}, {"TAGD3", "TAGD1"}},
        {"source ascending, destination not", {"2", "1"}, {"1", "3"}, {"TAGD2", "TAGS1", "TAGS3"}},
        {"source lists an area twice", {"1", "2"}, {"3", "1", "3"}, {"TAGS1", "TAGD2", "TAGS3"}},
        {"equal values, other texts", {"2", "01"}, {"1", "2"}, {"TAGS2", "TAGD01", "TAGS1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkTree w;
        const auto source = Side("S", c.source);
        const auto destination = Side("D", c.destination);
        test::WritePacketFolder(source, w.work1);
        test::WritePacketFolder(destination, w.work2);
        fs::resize_file(w.work1 / "kestrove.xti",
                        std::min(fs::file_size(w.work1 / "kestrove.xti"), 2 * c.sourcePairs));

        ExpectMerge(w, source, destination, c.tags, c.sourcePairs);
    }
}

TEST(UnorderedAreas, GroupsFollowTheAreaListWhenAMixDoesNot) {
    WorkTree w;
    // The source's .mix and .fti hold area 2 before area 1; its .inf lists 1 before 2.
    const auto source = Side("S", {"2", "1"});
    const auto destination = Side("D", {"1", "3"});
    test::WritePacketFolder(source, w.work1);
    test::WritePacketFolder(destination, w.work2);
    const auto inf = test::ReadBytes(w.work1 / "kestrove.inf");
    test::WriteBytes(w.work1 / "kestrove.inf",
                     inf.substr(0, 1230) + inf.substr(1230 + 80, 80) + inf.substr(1230, 80));
    ExpectMerge(w, source, destination, {"TAGS1", "TAGS2", "TAGD3"}, 99);
}

// Areas drawn from a pool in a random order, some listed twice, some without messages or
// without a .mix group.
PacketSpec RandomSide(std::mt19937& rng, const std::string& side) {
    static const std::vector<std::string> pool{"1", "01", "2", "5", "9", "10", "NET", "LOCAL"};
    std::vector<std::string> numbers;
    for (const auto& n : pool) {
        if (rng() % 2) numbers.push_back(n);
    }
    std::shuffle(numbers.begin(), numbers.end(), rng);
    if (!numbers.empty() && rng() % 4 == 0) numbers.push_back(numbers[rng() % numbers.size()]);
    PacketSpec spec = Side(side, numbers);
    spec.withXti = rng() % 4 != 0;
    for (auto& area : spec.areas) {
        area.messages.resize(rng() % 3);
        area.personal = area.messages.empty() ? 0 : 1;
        area.inMix = !area.messages.empty() || rng() % 2;
    }
    return spec;
}

TEST(UnorderedAreas, RandomOrdersGiveEachAreaOnceAndEveryMessageInItsArea) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        WorkTree w;
        const auto source = RandomSide(rng, "S");
        const auto destination = RandomSide(rng, "D");
        test::WritePacketFolder(source, w.work1);
        test::WritePacketFolder(destination, w.work2);
        TransferBuffer buffer;
        const auto result = RunMergePass(w.work1, w.work2, w.work3, "kestrove", buffer, {});
        ASSERT_EQ(result.outcome, MergePassOutcome::Merged) << result.status.detail();
        test::InstallResults(w.work3, w.work2);
        const auto merged = test::ReadPacketFolder(w.work2, "kestrove");

        // Each area of either list once; the destination's keep their order.
        std::vector<std::string> listed;
        for (const auto& a : merged.areas) listed.push_back(std::string(a.areaNumber()));
        std::set<std::string> distinct(listed.begin(), listed.end());
        EXPECT_EQ(distinct.size(), listed.size());
        std::set<std::string> both;
        std::vector<std::string> destinationOrder;
        for (const auto* spec : {&source, &destination}) {
            for (const auto& a : spec->areas) {
                auto number = a.number + std::string(6 - a.number.size(), '\0');
                both.insert(number);
                if (spec == &destination &&
                    std::find(destinationOrder.begin(), destinationOrder.end(), number) ==
                        destinationOrder.end()) {
                    destinationOrder.push_back(number);
                }
            }
        }
        EXPECT_EQ(distinct, both);
        std::vector<std::string> kept;
        for (const auto& n : listed) {
            if (std::find(destinationOrder.begin(), destinationOrder.end(), n) !=
                destinationOrder.end()) {
                kept.push_back(n);
            }
        }
        EXPECT_EQ(kept, destinationOrder);

        // One group per area, in the list's order, with the area's messages, the source's first.
        std::size_t at = 0;
        std::set<std::string> grouped;
        for (const auto& g : merged.groups) {
            const std::string number(g.record.areaNumber());
            EXPECT_TRUE(grouped.insert(number).second) << number;
            const auto place =
                std::find(listed.begin() + static_cast<std::ptrdiff_t>(at), listed.end(), number);
            ASSERT_NE(place, listed.end()) << "group " << Trimmed(number) << " out of order";
            at = static_cast<std::size_t>(place - listed.begin()) + 1;
            const auto expected =
                MessagesOf(Trimmed(number), source, source.withXti ? 99 : 0, destination);
            ASSERT_EQ(g.messages.size(), expected.size()) << Trimmed(number);
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(g.messages[i].record.from(), expected[i].from);
                if (destination.withXti || expected[i].from[0] == 'S') {
                    EXPECT_EQ(g.messages[i].xti, expected[i].xti) << expected[i].from;
                }
            }
        }
        const auto check = CheckPacket(w.work2, "kestrove");
        EXPECT_TRUE(check.sound()) << check.summary();
    }
}

}  // namespace
}  // namespace velmora
