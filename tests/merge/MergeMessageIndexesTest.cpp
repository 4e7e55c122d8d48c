// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "merge/AreaPlan.h"
#include "merge/CountMessages.h"
#include "merge/MergeLimits.h"
#include "merge/MergeMessageIndexes.h"
#include "merge/MergeTestSupport.h"
#include "packet/RecordIo.h"
#include "support/PacketBuilder.h"

namespace velmora {
namespace {

using test::Area;
using test::Msg;
using test::PacketSpec;
using test::ReadBytes;
using test::WorkTree;
using test::WriteBytes;

namespace fs = std::filesystem;

// Every message's sender names its side, so the output order can be read back.
PacketSpec Side(const std::string& side, std::vector<test::AreaSpec> areas) {
    PacketSpec spec;
    spec.areas = std::move(areas);
    for (auto& area : spec.areas) {
        for (std::size_t i = 0; i < area.messages.size(); ++i) {
            // The second message of source area 1 gets the sender "S1.2", so a list of senders
            // shows side, area and position at once.
            area.messages[i].from = side + area.number + "." + std::to_string(i + 1);
            // The pair leaves out the area: the same message gets 'S' and '2', as does the second
            // message of any other source area.
            area.messages[i].xti = {static_cast<std::uint8_t>(side[0]),
                                    static_cast<std::uint8_t>('1' + i)};
        }
    }
    return spec;
}

// Maps a WorkTree to the merge's paths: source in work1, destination in work2, output in work3.
// Passing false leaves that side's .xti path unset, which tells the merge there is no such file;
// the output .xti is named in either case.
IndexMergeFiles Files(const WorkTree& w, bool sourceXti = true, bool destinationXti = true) {
    IndexMergeFiles f;
    f.sourceMix = w.work1 / "kestrove.mix";
    f.sourceFti = w.work1 / "kestrove.fti";
    if (sourceXti) f.sourceXti = w.work1 / "kestrove.xti";
    f.destinationMix = w.work2 / "kestrove.mix";
    f.destinationFti = w.work2 / "kestrove.fti";
    if (destinationXti) f.destinationXti = w.work2 / "kestrove.xti";
    f.outputMix = w.work3 / "kestrove.mix";
    f.outputFti = w.work3 / "kestrove.fti";
    f.outputXti = w.work3 / "kestrove.xti";
    f.sourceInf = w.work1 / "kestrove.inf";
    f.destinationInf = w.work2 / "kestrove.inf";
    return f;
}

// Reading stops at the first result that is not a whole record, so a cut-off file just looks
// shorter. Tests therefore check the number of groups as well as their contents.
std::vector<MixRecord> Groups(const fs::path& mix) {
    InputFile in(mix);
    std::vector<MixRecord> groups;
    MixRecord r;
    while (ReadMixRecord(in, r) == ReadResult::Record) groups.push_back(r);
    return groups;
}

std::vector<FtiRecord> Messages(const fs::path& fti) {
    InputFile in(fti);
    std::vector<FtiRecord> messages;
    FtiRecord r;
    while (ReadFtiRecord(in, r) == ReadResult::Record) messages.push_back(r);
    return messages;
}

// Area 1 is shared, 2 is held by the source and 4 by the destination, which covers the three ways
// a group can reach the output.
TEST(MergeMessageIndexes, JoinsGroupsByAreaSourceFirstWithFreshFtiOffsets) {
    WorkTree w;
    auto d1 = Area("1", 3);
    d1.personal = 1;
    auto d4 = Area("4", 2);
    d4.personal = 2;
    auto s1 = Area("1", 2);
    s1.personal = 2;
    auto s2 = Area("2", 5);
    s2.personal = 4;
    test::WritePacketFolder(Side("D", {d1, d4}), w.work2);
    test::WritePacketFolder(Side("S", {s1, s2}), w.work1);

    std::int64_t count = 0;
    ASSERT_TRUE(CountMessages(w.work1 / "kestrove.mix", w.work2 / "kestrove.mix", count));
    // Source 2 + 5 and destination 3 + 2 messages. The totals in the merged .mix must add up to
    // the same 12 further down.
    EXPECT_EQ(count, 12);
    ASSERT_TRUE(MergeMessageIndexes(Files(w), 0, {}));

    struct Group {
        std::string area;
        int total;
        int personal;
        int ftiOffset;
    };
    // The shared area adds up both sides: 2 + 3 messages, 2 + 1 personal. Offsets count bytes in
    // the merged .fti at 186 a record, so area 2 starts after 5 records at 930 and area 4 after 10
    // at 1860; offsets copied from the inputs would be wrong.
    const std::vector<Group> expected{{"1", 5, 3, 0}, {"2", 5, 4, 930}, {"4", 2, 2, 1860}};
    const auto groups = Groups(w.work3 / "kestrove.mix");
    ASSERT_EQ(groups.size(), expected.size());
    int sum = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // One character is enough to tell these one-digit areas apart.
        EXPECT_EQ(groups[i].areaNumber().substr(0, 1), expected[i].area);
        EXPECT_EQ(groups[i].totalMessages(), expected[i].total);
        EXPECT_EQ(groups[i].personalMessages(), expected[i].personal);
        EXPECT_EQ(groups[i].ftiOffset(), expected[i].ftiOffset);
        sum += groups[i].totalMessages();
    }
    EXPECT_EQ(sum, count);

    std::vector<std::string> order;
    for (const auto& m : Messages(w.work3 / "kestrove.fti")) order.push_back(m.from());
    // Within the shared area 1 the source's messages come first, and each side keeps its own
    // message order.
    const std::vector<std::string> expectedOrder{"S1.1", "S1.2", "D1.1", "D1.2", "D1.3", "S2.1",
                                                 "S2.2", "S2.3", "S2.4", "S2.5", "D4.1", "D4.2"};
    EXPECT_EQ(order, expectedOrder);
    // The .xti must follow the .fti message by message. The second S1 is the first message of
    // source area 2, since the pairs do not carry the area.
    EXPECT_EQ(ReadBytes(w.work3 / "kestrove.xti"), "S1S2D1D2D3S1S2S3S4S5D1D2");
}

TEST(MergeMessageIndexes, SourceTextsPointPastTheDestinationsDatAtTheirOwnOffsets) {
    struct Case {
        const char* what;
        std::size_t gap;
        bool reverse;
        std::vector<std::int32_t> offsets;
    };
    // A source offset grows by the destination's .dat length, 500. Back to back the texts start at
    // 0, 100 and 140, giving 500, 600 and 640. Reversed, the 60-byte text comes first, so the
    // offsets are 600, 560 and 500. With gaps of 7 they start at 7, 114 and 161. Adding up text
    // lengths instead of using each record's own offset would fail the last two cases.
    for (const auto& c : {Case{"back to back", 0, false, {500, 600, 640}},
                          Case{"in reverse order", 0, true, {600, 560, 500}},
                          Case{"with gaps", 7, false, {507, 614, 661}}}) {
        SCOPED_TRACE(c.what);
        WorkTree w;
        test::AreaSpec destinationArea = Area("1", 0);
        destinationArea.messages = {Msg(std::string(500, 'd'))};
        test::AreaSpec sourceArea = Area("1", 0);
        sourceArea.messages = {Msg(std::string(100, 'a')), Msg(std::string(40, 'b')),
                               Msg(std::string(60, 'c'))};
        auto source = Side("S", {sourceArea});
        source.datGap = c.gap;
        source.reverseDat = c.reverse;
        test::WritePacketFolder(Side("D", {destinationArea}), w.work2);
        test::WritePacketFolder(source, w.work1);
        const auto datLength = static_cast<std::int64_t>(fs::file_size(w.work2 / "kestrove.dat"));
        // The expected offsets are written out for a destination .dat of exactly 500 bytes.
        ASSERT_EQ(datLength, 500);

        ASSERT_TRUE(MergeMessageIndexes(Files(w), datLength, {}));
        const auto out = Messages(w.work3 / "kestrove.fti");
        const auto in = Messages(w.work1 / "kestrove.fti");
        ASSERT_EQ(out.size(), 4u);
        // The area is shared, so the three source messages fill the first places and the
        // destination's message is the fourth.
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(out[i].textOffset(), c.offsets[i]);
            // Putting the input's offset back into a copy lets one comparison of whole records
            // show that nothing else changed.
            FtiRecord unchanged = out[i];
            unchanged.setTextOffset(in[i].textOffset());
            EXPECT_EQ(unchanged, in[i]) << "every other field is carried";
        }
        EXPECT_EQ(out[3], Messages(w.work2 / "kestrove.fti")[0]) << "destination kept as read";
    }
}

TEST(MergeMessageIndexes, XtiPairsTravelWithTheirMessagesOrBecomeZeros) {
    // Source area 1 (2 messages) then destination area 1 (2): output order S1 S2 D1 D2.
    struct Case {
        const char* what;
        std::optional<std::string> source;
        std::optional<std::string> destination;
        std::string expected;
    };
    // The length is given because a string built from the literal alone would end at its first
    // zero byte and be empty.
    const std::string z("\0\0", 2);
    // Pairs belong to messages by position, two bytes each. "s1s" holds one whole pair, so the
    // lone byte is dropped and the second message gets zeros. Extra bytes such as "XXYY" are
    // ignored. In both cases the destination's pairs must still land on its own messages rather
    // than slide forward or back.
    const Case cases[] = {
        {"both present", "s1s2", "d1d2", "s1s2d1d2"},
        {"source never opened", std::nullopt, "d1d2", z + z + "d1d2"},
        {"neither", std::nullopt, std::nullopt, z + z + z + z},
        {"source short", "s1", "d1d2", "s1" + z + "d1d2"},
        {"source long", "s1s2XXYY", "d1d2", "s1s2d1d2"},
        {"source odd", "s1s", "d1d2", "s1" + z + "d1d2"},
        {"destination a byte", "s1s2", "d", "s1s2" + z + z},
        {"both empty files", "", "", z + z + z + z},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkTree w;
        test::WritePacketFolder(Side("S", {Area("1", 2)}), w.work1);
        test::WritePacketFolder(Side("D", {Area("1", 2)}), w.work2);
        // Any .xti files left by the packet builder go first, so each case alone decides what
        // exists. Removing a file that is not there is no error.
        fs::remove(w.work1 / "kestrove.xti");
        fs::remove(w.work2 / "kestrove.xti");
        if (c.source) WriteBytes(w.work1 / "kestrove.xti", *c.source);
        if (c.destination) WriteBytes(w.work2 / "kestrove.xti", *c.destination);

        ASSERT_TRUE(
            MergeMessageIndexes(Files(w, c.source.has_value(), c.destination.has_value()), 0, {}));
        EXPECT_EQ(ReadBytes(w.work3 / "kestrove.xti"), c.expected);
    }
}

TEST(MergeMessageIndexes, ReportsProgressAfterEveryFifteenthMessageOfOneSideOfAnArea) {
    WorkTree w;
    // Shared area 1: 16 source + 15 destination messages; destination-only area 2: 30; source-only
    // area 3: 14.
    test::WritePacketFolder(Side("S", {Area("1", 16), Area("3", 14)}), w.work1);
    test::WritePacketFolder(Side("D", {Area("1", 15), Area("2", 30)}), w.work2);
    int calls = 0;
    ASSERT_TRUE(MergeMessageIndexes(Files(w), 0, [&] { ++calls; }));
    // The 16 source and 15 destination messages of area 1 give one call each, the 30 of area 2
    // give two, and the 14 of area 3 none. The count starts again for each side of each area; one
    // running count over all 75 messages would give 5.
    EXPECT_EQ(calls, 1 + 1 + 2);
}

TEST(MergeMessageIndexes, FailsOnAnFtiShorterThanItsMixAndOnAnUnwritableOutput) {
    WorkTree w;
    test::WritePacketFolder(Side("S", {Area("1", 2)}), w.work1);
    test::WritePacketFolder(Side("D", {Area("2", 2)}), w.work2);
    // The .mix still announces two messages for area 1, but the .fti now holds one record, so the
    // merge runs out of records.
    fs::resize_file(w.work1 / "kestrove.fti", kFtiRecordSize);
    EXPECT_FALSE(MergeMessageIndexes(Files(w), 0, {}));

    // A second tree with whole inputs leaves the unwritable .xti as the cause of the failure.
    WorkTree v;
    test::WritePacketFolder(Side("S", {Area("1", 2)}), v.work1);
    test::WritePacketFolder(Side("D", {Area("2", 2)}), v.work2);
    auto files = Files(v);
    files.outputXti = v.work3 / "missing-folder" / "kestrove.xti";
    EXPECT_FALSE(MergeMessageIndexes(files, 0, {}));
}

// The check works from the .mix files and the two .dat sizes, before a merge is tried. A merged
// area may hold at most 65,535 messages, and as many personal ones; the merged .dat and .fti may
// each be at most 2,147,483,647 bytes long.
TEST(CheckMergeFits, RefusesCountsAboveAWordAndLengthsAboveALong) {
    struct Case {
        const char* what;
        std::string source;       // .mix bytes
        std::string destination;  // .mix bytes
        std::uint64_t sourceDat;
        std::uint64_t destinationDat;
        MergeFit fit;
    };
    using test::MixBytes;
    std::string manyGroups;  // 11,545,612 messages: 186 × that is past 2,147,483,647
    // A single group cannot count past 65,535, so 176 full ones bring the total to 11,534,160.
    // Area 999 on the other side adds the rest without being shared.
    for (int i = 0; i < 176; ++i) manyGroups += MixBytes(std::to_string(i + 1), 65535, 0);
    // 11,451 more messages make 11,545,611, and 186 times that is 2,147,483,646, just inside the
    // limit. One more message gives 2,147,483,832.
    const std::string lastFits = MixBytes("999", 11545611 - 176 * 65535, 0);
    const std::string lastTooMany = MixBytes("999", 11545612 - 176 * 65535, 0);
    std::string manyInOrder;   // more groups than an out-of-order merge holds, in area order
    std::string manyRepeated;  // as many, all of one area
    // The <= makes one group more than kMaxAreasOutOfOrder. The groups have no messages, so a
    // refusal can only come from their number.
    for (std::size_t i = 0; i <= kMaxAreasOutOfOrder; ++i) {
        manyInOrder += MixBytes(std::to_string(i + 1), 0, 0);
        // An area that repeats does not count as area order, so these groups fall under the limit
        // for merging out of order.
        manyRepeated += MixBytes("5", 0, 0);
    }
    // The pairs of cases sit on either side of a limit: 40000 + 25535 is 65535 and fits, one more
    // does not; 2147483000 + 647 is 2147483647 and fits, 648 does not. "01" and "1" have the same
    // value but are separate areas, so their counts are not added. An area that appears twice
    // within one .mix is added up as if it were shared.
    const Case cases[] = {
        {"shared area at 65535", MixBytes("1", 40000, 0), MixBytes("1", 25535, 0), 0, 0,
         MergeFit::Fits},
        {"shared area at 65536", MixBytes("1", 40000, 0), MixBytes("1", 25536, 0), 0, 0,
         MergeFit::TooLarge},
        {"shared personal at 65536", MixBytes("1", 2, 40000), MixBytes("1", 2, 25536), 0, 0,
         MergeFit::TooLarge},
        {"full areas not shared", MixBytes("1", 65535, 65535), MixBytes("2", 65535, 65535), 0, 0,
         MergeFit::Fits},
        {"same value, other text: not shared", MixBytes("01", 65535, 0), MixBytes("1", 1, 0), 0, 0,
         MergeFit::Fits},
        {".dat at the limit", "", "", 2147483000, 647, MergeFit::Fits},
        {".dat a byte over", "", "", 2147483000, 648, MergeFit::TooLarge},
        {".fti at the limit", manyGroups, lastFits, 0, 0, MergeFit::Fits},
        {".fti a record over", manyGroups, lastTooMany, 0, 0, MergeFit::TooLarge},
        // Out of area order the areas are matched by identity, as the merge will match them.
        {"shared area out of order at 65536", MixBytes("2", 1, 0) + MixBytes("1", 40000, 0),
         MixBytes("1", 25536, 0), 0, 0, MergeFit::TooLarge},
        {"shared area out of order at 65535", MixBytes("2", 1, 0) + MixBytes("1", 40000, 0),
         MixBytes("1", 25535, 0), 0, 0, MergeFit::Fits},
        {"one area twice in a .mix", MixBytes("1", 40000, 0) + MixBytes("1", 25536, 0), "", 0, 0,
         MergeFit::TooLarge},
        {"many groups in area order", manyInOrder, MixBytes("1", 1, 0), 0, 0, MergeFit::Fits},
        {"too many groups to merge out of order", manyRepeated, "", 0, 0, MergeFit::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkTree w;
        WriteBytes(w.work1 / "s.mix", c.source);
        WriteBytes(w.work2 / "d.mix", c.destination);
        // The .dat sizes are passed as numbers, so the cases near 2 GiB need no real files.
        const auto result =
            CheckMergeFits(w.work1 / "s.mix", w.work2 / "d.mix", c.sourceDat, c.destinationDat);
        EXPECT_EQ(result.fit, c.fit) << result.detail;
        // The detail must explain each refusal and stay empty when the merge fits.
        EXPECT_EQ(result.detail.empty(), c.fit == MergeFit::Fits);
    }
}

TEST(CheckMergeFits, RefusesAnAreaListTooLongToMergeOutOfOrder) {
    WorkTree w;
    // Empty .mix files and .dat sizes of 0 leave the area lists as the one thing that can be
    // refused.
    WriteBytes(w.work1 / "s.mix", "");
    WriteBytes(w.work2 / "d.mix", "");
    // Returns the record's raw bytes, so a list can be put together as a string behind a header.
    const auto area = [](const std::string& number) {
        InfAreaRecord r;
        r.setAreaNumber(number);
        return std::string(reinterpret_cast<const char*>(r.bytes().data()), r.bytes().size());
    };
    const std::string header(kInfHeaderSize, '\0');
    std::string inOrder = header;
    std::string repeated = header;
    // Both lists are one area over the limit and equally long; they differ in being in order or
    // not.
    for (std::size_t i = 0; i <= kMaxAreasOutOfOrder; ++i) {
        inOrder += area(std::to_string(i + 1));
        repeated += area("5");
    }
    WriteBytes(w.work1 / "ordered.inf", inOrder);
    WriteBytes(w.work1 / "repeated.inf", repeated);
    WriteBytes(w.work2 / "d.inf", header);
    // The two .inf paths are the optional last arguments of CheckMergeFits; with them it checks
    // the area lists too.
    const auto fits = [&](const char* sourceInf) {
        return CheckMergeFits(w.work1 / "s.mix", w.work2 / "d.mix", 0, 0, w.work1 / sourceInf,
                              w.work2 / "d.inf")
            .fit;
    };
    // Length alone is no reason to refuse: a list in area order may pass the limit that stops the
    // repeated one.
    EXPECT_EQ(fits("ordered.inf"), MergeFit::Fits);
    EXPECT_EQ(fits("repeated.inf"), MergeFit::TooLarge);
}

}  // namespace
}  // namespace velmora
