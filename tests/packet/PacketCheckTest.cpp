// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>

#include "base/FaultInjector.h"
#include "packet/PacketCheck.h"
#include "support/PacketBuilder.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using test::Area;
using test::Msg;
using test::PacketSpec;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

namespace fs = std::filesystem;

// Areas 1 (3 messages) and 2 (2, the last with an empty text ending exactly at the .dat's end).
PacketSpec SoundPacket() {
    PacketSpec spec;
    spec.areas = {Area("1", 3), Area("2", 1), Area("3", 0)};
    // This adds a second message to area 2, which brings the packet to 3 + 2 = 5 messages.
    spec.areas[1].messages.push_back(Msg(""));
    // Area 3 is listed in the .inf but has no .mix record. A sound packet may do this for an area
    // without messages, so the .mix holds two records, not three.
    spec.areas[2].inMix = false;
    return spec;
}

void Patch(const fs::path& file, std::size_t offset, std::string bytes) {
    auto content = ReadBytes(file);
    // Replacing as many bytes as are written keeps the file's size, so a case damages one field
    // and moves nothing else. The patch must lie within the file: an offset past the end throws,
    // and bytes running over the end would lengthen it.
    content.replace(offset, bytes.size(), bytes);
    WriteBytes(file, content);
}

void Resize(const fs::path& file, std::uintmax_t size) {
    // A smaller size cuts the end off; a larger one would fill up with zero bytes.
    fs::resize_file(file, size);
}

void Append(const fs::path& file, const std::string& bytes) {
    WriteBytes(file, ReadBytes(file) + bytes);
}

std::string Word(int value) {
    // The low byte comes first: 1000 is 0x03E8 and becomes E8 03. The list form keeps both
    // characters even when one is zero, as in Word(4), where a C string would stop early.
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

TEST(PacketCheck, SoundPacketHasNoFaultAndItsMembersAreFoundIgnoringCase) {
    struct Case {
        const char* what;
        bool capitals;
        bool standardLengths;
        bool withXti;
    };
    // Declared lengths are accepted both when left at 0 and when they give the standard sizes, and
    // a missing .xti is no fault.
    for (const auto& c : {Case{"lower case, lengths 0", false, false, true},
                          Case{"capitals, standard lengths", true, true, true},
                          Case{"no .xti", false, false, false}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        auto spec = SoundPacket();
        spec.capitals = c.capitals;
        spec.withXti = c.withXti;
        if (c.standardLengths) spec.header.setDeclaredLengths(1230, 80, 14, 186);
        test::WritePacketFolder(spec, dir.path());

        // The base name is spelled like neither set of files on disk, so each case depends on the
        // lookup ignoring case.
        const auto result = CheckPacket(dir.path(), "Kestrove");
        EXPECT_TRUE(result.sound()) << result.summary();
        EXPECT_FALSE(result.blocksEngines());
        EXPECT_EQ(result.messageCount, 5);
        // Stops here if the member is absent, because the next line dereferences it.
        ASSERT_TRUE(result.members.inf);
        EXPECT_EQ(result.members.inf->filename(), c.capitals ? "KESTROVE.INF" : "kestrove.inf");
        EXPECT_EQ(result.members.xti.has_value(), c.withXti);
        EXPECT_FALSE(result.members.newFiles);
    }
}

TEST(PacketCheck, EachFaultIsReportedOnceWithItsKindAndWeight) {
    // Two records of 14 bytes, for areas 1 and 2.
    const std::size_t mixSize = 2 * 14;
    struct Case {
        const char* what;
        // Runs on the folder after the sound packet has been written there, and may change any of
        // its files.
        std::function<void(const fs::path&)> damage;
        PacketFaultKind kind;
        bool blocks;
    };
    // Each damage must cause its own fault and no second one. The offsets follow from the record
    // sizes: 186 + 173 is the high byte of the second .fti record's text offset, 177 the high byte
    // of the first record's text length, and 1230 + 2 * 80 the start of the third area record,
    // where "3" becomes "2". Five messages need 5 * 186 bytes of .fti, so 4 * 186 is one record
    // short. Four personal messages exceed the three in area 1.
    const Case cases[] = {
        {"missing .mix", [](auto& d) { fs::remove(d / "kestrove.mix"); },
         PacketFaultKind::MissingMember, true},
        {"missing .dat", [](auto& d) { fs::remove(d / "kestrove.dat"); },
         PacketFaultKind::MissingMember, true},
        {".inf shorter than a header", [](auto& d) { Resize(d / "kestrove.inf", 1229); },
         PacketFaultKind::ShortInf, true},
        {"headerLength 1000", [](auto& d) { Patch(d / "kestrove.inf", 976, Word(1000)); },
         PacketFaultKind::DeclaredLength, true},
        {"areaRecordLength 81", [](auto& d) { Patch(d / "kestrove.inf", 978, Word(81)); },
         PacketFaultKind::DeclaredLength, true},
        {"mixRecordLength 16", [](auto& d) { Patch(d / "kestrove.inf", 980, Word(16)); },
         PacketFaultKind::DeclaredLength, true},
        {"ftiRecordLength 190", [](auto& d) { Patch(d / "kestrove.inf", 982, Word(190)); },
         PacketFaultKind::DeclaredLength, true},
        {"short .mix record", [](auto& d) { Append(d / "kestrove.mix", "9xx"); },
         PacketFaultKind::PartialMixRecord, true},
        {".fti one record short", [](auto& d) { Resize(d / "kestrove.fti", 4 * 186); },
         PacketFaultKind::ShortFti, true},
        {"last text past the .dat's end",
         [](auto& d) { Resize(d / "kestrove.dat", fs::file_size(d / "kestrove.dat") - 1); },
         PacketFaultKind::TextOutsideDat, true},
        {"textOffset with its top bit set",
         [](auto& d) { Patch(d / "kestrove.fti", 186 + 173, "\x80"); },
         PacketFaultKind::TextOutsideDat, true},
        {"textLength with its top bit set", [](auto& d) { Patch(d / "kestrove.fti", 177, "\x80"); },
         PacketFaultKind::TextOutsideDat, true},
        {".xti of odd length", [](auto& d) { Append(d / "kestrove.xti", "x"); },
         PacketFaultKind::OddXtiLength, false},
        {".mix areas swapped",
         [&](auto& d) {
             const auto mix = ReadBytes(d / "kestrove.mix");
             // The swap below cuts at byte 14, which exchanges whole records only if there are
             // exactly two. A failed assertion leaves just this lambda; the packet then stays
             // undamaged and the fault count below fails too.
             ASSERT_EQ(mix.size(), mixSize);
             WriteBytes(d / "kestrove.mix", mix.substr(14) + mix.substr(0, 14));
         },
         PacketFaultKind::MixOutOfOrder, false},
        {".mix area the .inf does not list", [](auto& d) { Patch(d / "kestrove.mix", 14, "7"); },
         PacketFaultKind::MixOutOfOrder, false},
        {".inf lists an area twice", [](auto& d) { Patch(d / "kestrove.inf", 1230 + 2 * 80, "2"); },
         PacketFaultKind::AreaTwice, false},
        {"more personal than messages", [](auto& d) { Patch(d / "kestrove.mix", 8, Word(4)); },
         PacketFaultKind::PersonalOverTotal, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        test::WritePacketFolder(SoundPacket(), dir.path());
        c.damage(dir.path());

        const auto result = CheckPacket(dir.path(), "kestrove");
        // Must stop the test on failure, since the lines below index the first fault.
        ASSERT_EQ(result.faults.size(), 1u) << result.summary();
        EXPECT_EQ(result.faults[0].kind, c.kind) << result.summary();
        EXPECT_FALSE(result.faults[0].detail.empty());
        // The packet's verdict and the weight of the kind by itself must agree, which holds here
        // because there is only one fault.
        EXPECT_EQ(result.blocksEngines(), c.blocks);
        EXPECT_EQ(BlocksEngines(c.kind), c.blocks);
    }
}

TEST(PacketCheck, AreasTwiceAndPersonalOverTotalGiveOneFaultPerFileNamingTheFirst) {
    TempDir dir;
    PacketSpec spec;
    // Areas 5 and 1 are each listed twice, and area 7 once. The .inf and the .mix keep the same
    // order, so no fault about order joins the three expected.
    spec.areas = {Area("5", 1), Area("1", 2), Area("5", 0), Area("1", 1), Area("7", 0)};
    // The two groups of area 5 count 2 personal of 1 message and 1 of 0. The fault counts these
    // groups one by one, which gives 2 although both have the same area number.
    spec.areas[0].personal = 2;
    spec.areas[2].personal = 1;
    test::WritePacketFolder(spec, dir.path());
    const auto result = CheckPacket(dir.path(), "kestrove");
    ASSERT_EQ(result.faults.size(), 3u) << result.summary();
    EXPECT_EQ(result.faults[0].kind, PacketFaultKind::AreaTwice);
    // The first is the first in the file, not the lowest number: 5 stands before 1.
    EXPECT_EQ(result.faults[0].detail,
              "2 areas are listed more than once in kestrove.inf; the first is '5'");
    EXPECT_EQ(result.faults[1].kind, PacketFaultKind::AreaTwice);
    EXPECT_EQ(result.faults[1].detail,
              "2 areas have more than one group in kestrove.mix; the first is '5'");
    EXPECT_EQ(result.faults[2].kind, PacketFaultKind::PersonalOverTotal);
    EXPECT_EQ(result.faults[2].detail,
              "kestrove.mix: 2 areas count more personal than all messages; the first area '5' "
              "counts 2 personal of 1 messages");
    EXPECT_FALSE(result.blocksEngines());
}

TEST(PacketCheck, SeveralTextsOutsideTheDatGiveOneFaultNamingTheFirst) {
    TempDir dir;
    test::WritePacketFolder(SoundPacket(), dir.path());
    // Keep the first text only: the other four, the empty one included, now lie past the end.
    Resize(dir / "kestrove.dat", SoundPacket().areas[0].messages[0].text.size());
    const auto result = CheckPacket(dir.path(), "kestrove");
    ASSERT_EQ(result.faults.size(), 1u);
    EXPECT_EQ(result.faults[0].kind, PacketFaultKind::TextOutsideDat);
    // Five texts less the one kept make four, gathered in a single fault. An empty text counts as
    // outside too when its offset lies past the end.
    EXPECT_NE(result.faults[0].detail.find("4 text(s)"), std::string::npos)
        << result.faults[0].detail;
    EXPECT_NE(result.faults[0].detail.find("message 2"), std::string::npos)
        << result.faults[0].detail;
}

TEST(PacketCheck, AReadErrorMakesTheMemberUnreadable) {
    TempDir dir;
    test::WritePacketFolder(SoundPacket(), dir.path());
    FaultInjector::arm(FaultPoint::Read, 1);
    const auto result = CheckPacket(dir.path(), "kestrove");
    // Disarmed as soon as the check returns, so that the fault cannot reach reads made by later
    // tests in the same process.
    FaultInjector::disarm();
    // Asks only that this kind is among the faults, not that it is the sole one.
    EXPECT_TRUE(result.has(PacketFaultKind::UnreadableMember)) << result.summary();
    EXPECT_TRUE(result.blocksEngines());
}

TEST(PacketCheck, AnEmptyPacketIsSound) {
    TempDir dir;
    // No areas and no messages: the members then hold no records, and that must not be taken for a
    // short or missing file.
    PacketSpec spec;
    spec.withXti = false;
    test::WritePacketFolder(spec, dir.path());
    const auto result = CheckPacket(dir.path(), "kestrove");
    EXPECT_TRUE(result.sound()) << result.summary();
    EXPECT_EQ(result.messageCount, 0);
}

TEST(PacketCheck, LocatePacketMembersFindsEachAsTheLookupFindsIt) {
    TempDir dir;
    WriteBytes(dir / "NEWFILES.BW", "a");
    WriteBytes(dir / "newfiles.bw", "b");
    fs::create_directory(dir / "kestrove.inf");  // folders are not members
    WriteBytes(dir / "Kestrove.MIX", "c");
    WriteBytes(dir / "KESTROVE.MIX", "d");
    WriteBytes(dir / "kestrove.DAT", "e");
    const auto members = LocatePacketMembers(dir.path(), "kestrove");
    // The only entry of this name is the folder, so the member stays empty.
    EXPECT_FALSE(members.inf);
    EXPECT_EQ(members.mix->filename(), "KESTROVE.MIX");  // first in byte order
    EXPECT_EQ(members.dat->filename(), "kestrove.DAT");
    // The exact spelling wins, although NEWFILES.BW comes first in byte order.
    EXPECT_EQ(members.newFiles->filename(), "newfiles.bw");
    // Members that are absent are left empty; locating reports no fault for them.
    EXPECT_FALSE(members.fti);
    EXPECT_FALSE(members.xti);
}

}  // namespace
}  // namespace velmora
