// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "merge/MergeAreaLists.h"
#include "merge/MergeTestSupport.h"
#include "packet/RecordIo.h"
#include "support/PacketBuilder.h"

namespace velmora {
namespace {

using test::Area;
using test::PacketSpec;
using test::ReadBytes;
using test::WorkTree;

namespace fs = std::filesystem;

// Areas without messages, each tagged with the side it comes from ("S2", "D5").
PacketSpec Side(const std::string& side, const std::vector<std::string>& numbers) {
    PacketSpec spec;
    for (const auto& n : numbers) {
        // The tag is what lets a test see which side an area in the output was taken from, since
        // both sides may hold the same number.
        spec.areas.push_back(Area(n, 0, side + n));
        // MergeAreaLists is given .inf paths alone, so these areas need no group in the .mix.
        spec.areas.back().inMix = false;
    }
    return spec;
}

std::vector<std::string> Tags(const fs::path& inf) {
    InputFile in(inf);
    InfHeader header;
    // The header has to be read first, as the area records follow it in the file. EXPECT is used
    // because a gtest ASSERT cannot appear in a function that returns a value.
    EXPECT_EQ(ReadInfHeader(in, header), ReadResult::Record);
    std::vector<std::string> tags;
    InfAreaRecord area;
    while (ReadAreaRecord(in, area) == ReadResult::Record) tags.push_back(area.echoTag());
    return tags;
}

// Each case writes two packets, merges their .inf files and reads the tags back in file order,
// which shows both the order and the side chosen for each area.
TEST(MergeAreaLists, JoinsTheListsInAreaOrderTakingASharedAreaFromTheSource) {
    struct Case {
        const char* what;
        std::vector<std::string> destination;
        std::vector<std::string> source;
        std::vector<std::string> expected;  // tags: side and number
    };
    // In the first case area 1 comes from the destination, 2 is shared and comes from the source,
    // 3 is below 5, and 5 is left over. In the last one, walking both lists in step would take 2
    // from the source before 10 and then meet the destination's 2 again. The expected result keeps
    // the destination's order and puts the source's record in the place of the shared area.
    const Case cases[] = {
        {"interleaved, 2 shared",
         {"1", "2", "5"},
         {"2", "3"},
         {"TAGD1", "TAGS2", "TAGS3", "TAGD5"}},
        {"source has no areas", {"1", "2"}, {}, {"TAGD1", "TAGD2"}},
        {"destination has no areas", {}, {"4", "7"}, {"TAGS4", "TAGS7"}},
        {"all shared", {"1", "2", "3"}, {"1", "2", "3"}, {"TAGS1", "TAGS2", "TAGS3"}},
        {"9 before 10", {"10"}, {"9"}, {"TAGS9", "TAGD10"}},
        {"100 and 105 differ", {"100"}, {"105"}, {"TAGD100", "TAGS105"}},
        {"equal value, other text", {"1", "2"}, {"01", "2"}, {"TAGS01", "TAGD1", "TAGS2"}},
        {"both not numbers", {"NET", "ZZ"}, {"LOCAL"}, {"TAGSLOCAL", "TAGDNET", "TAGDZZ"}},
        {"unordered source joined as it comes", {"3"}, {"5", "1"}, {"TAGD3", "TAGS5", "TAGS1"}},
        {"unordered destination, shared area once", {"10", "2"}, {"2"}, {"TAGD10", "TAGS2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkTree w;
        test::WritePacketFolder(Side("S", c.source), w.work1);
        test::WritePacketFolder(Side("D", c.destination), w.work2);
        InfHeader header;
        ASSERT_TRUE(MergeAreaLists(w.work1 / "kestrove.inf", w.work2 / "kestrove.inf",
                                   w.work3 / "kestrove.inf", header));
        EXPECT_EQ(Tags(w.work3 / "kestrove.inf"), c.expected);
    }
}

TEST(MergeAreaLists, WritesTheSourceHeaderWithItsTailZeroedAndAreasByteForByte) {
    WorkTree w;
    PacketSpec source = Side("S", {"2"});
    // The pattern gives 1, 14, 27 and so on, with few zero bytes, so a reserved tail that was
    // merely copied would not pass for a zeroed one.
    for (std::size_t i = 0; i < kInfHeaderSize; ++i) {
        source.header.bytes()[i] = static_cast<std::uint8_t>(i * 13 + 1);
    }
    // This must follow the loop, which has just overwritten the whole header, declared lengths
    // included.
    source.header.setDeclaredLengths(1230, 80, 14, 186);
    source.areas[0].title = "Source title";
    PacketSpec destination = Side("D", {"1", "2"});
    // A different login name makes the two headers differ, so taking the destination's header
    // would show.
    destination.loginName = "SOMEONE ELSE";
    test::WritePacketFolder(source, w.work1);
    test::WritePacketFolder(destination, w.work2);
    // A stray partial record at the end of the destination's list ends it.
    test::WriteBytes(w.work2 / "kestrove.inf", ReadBytes(w.work2 / "kestrove.inf") + "3xx");

    InfHeader header;
    ASSERT_TRUE(MergeAreaLists(w.work1 / "kestrove.inf", w.work2 / "kestrove.inf",
                               w.work3 / "kestrove.inf", header));
    const auto in = ReadBytes(w.work1 / "kestrove.inf");
    const auto out = ReadBytes(w.work3 / "kestrove.inf");
    const auto destinationIn = ReadBytes(w.work2 / "kestrove.inf");
    // Area 1 from the destination and the shared area 2 make two records; the stray bytes "3xx"
    // add nothing.
    ASSERT_EQ(out.size(), kInfHeaderSize + 2 * kInfAreaRecordSize);
    EXPECT_EQ(out.substr(0, InfHeader::Offset::reservedTail),
              in.substr(0, InfHeader::Offset::reservedTail));
    EXPECT_EQ(out.substr(InfHeader::Offset::reservedTail, kReservedTailSize),
              std::string(kReservedTailSize, '\0'));
    // Area 1 sorts first and is the destination's first record.
    EXPECT_EQ(out.substr(kInfHeaderSize, kInfAreaRecordSize),
              destinationIn.substr(kInfHeaderSize, kInfAreaRecordSize));
    // The shared area 2 is the source's one record, its own title included, and nothing may follow
    // it.
    EXPECT_EQ(out.substr(kInfHeaderSize + kInfAreaRecordSize),
              in.substr(kInfHeaderSize, kInfAreaRecordSize));
    EXPECT_EQ(header.bytes()[0], in[0]);  // the header read is handed back
}

TEST(MergeAreaLists, FailsWhenAnInputIsMissingOrTheOutputCannotBeWritten) {
    WorkTree w;
    test::WritePacketFolder(Side("S", {"1"}), w.work1);
    test::WritePacketFolder(Side("D", {"1"}), w.work2);
    InfHeader header;
    EXPECT_FALSE(MergeAreaLists(w.work1 / "absent.inf", w.work2 / "kestrove.inf",
                                w.work3 / "kestrove.inf", header));
    // Both inputs exist here, so the failure comes from the missing output folder.
    EXPECT_FALSE(MergeAreaLists(w.work1 / "kestrove.inf", w.work2 / "kestrove.inf",
                                w.work3 / "no-such-folder" / "kestrove.inf", header));
}

}  // namespace
}  // namespace velmora
