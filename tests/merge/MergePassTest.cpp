// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "merge/MergePass.h"
#include "merge/MergeTestSupport.h"
#include "base/FaultInjector.h"
#include "support/PacketBuilder.h"
#include "support/PacketReader.h"

namespace velmora {
namespace {

using test::Area;
using test::LogicalGroup;
using test::LogicalMessage;
using test::LogicalPacket;
using test::PacketSpec;
using test::ReadBytes;
using test::ReadPacketFolder;
using test::Snapshot;
using test::WorkTree;
using test::WriteBytes;

namespace fs = std::filesystem;

// Builds small or seeded random packets in work1 and work2, runs the merge pass over them and
// compares what it leaves with an answer worked out here. Successful merges are read back through
// the packet reader, after work3 is installed over work2. Refused or failed passes are judged by
// snapshots of work2 taken before and after. The packets must be read or snapshotted before the
// pass, since the pass itself and the installing step both change work2. RunPass, which the tests
// here go through, makes a fresh transfer buffer per call, so no buffer state passes from one run
// to the next.
MergePassResult RunPass(const WorkTree& w, const MergePassHooks& hooks = {},
                        const std::string& id = "kestrove") {
    TransferBuffer buffer;
    return RunMergePass(w.work1, w.work2, w.work3, id, buffer, hooks);
}

// ---------------------------------------------------------------------------------------------
// Randomized round trip.

// The test's own statement of area order: by the leading number, then by the 6 bytes.
std::pair<int, std::string> OrderKey(std::string_view number) {
    // The value stays 0 when no digit follows the leading spaces, and the scan stops at the first
    // other byte, such as the NUL padding. "01" and "1" both give 1, so the bytes decide: "01"
    // sorts first because '0' is below '1'.
    int value = 0;
    std::size_t i = 0;
    while (i < number.size() && number[i] == ' ') ++i;
    for (; i < number.size() && std::isdigit(static_cast<unsigned char>(number[i])); ++i) {
        value = value * 10 + (number[i] - '0');
    }
    return {value, std::string(number)};
}

// Every choice comes from the caller's generator, so a seed reproduces the whole packet. Adding,
// removing or reordering a draw changes everything drawn after it, later packets of the same seed
// included.
PacketSpec RandomPacket(std::mt19937& rng, const std::string& side) {
    auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
    // The upper bound is included: upTo(3) gives 0, 1, 2 or 3.
    auto upTo = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n + 1)); };
    // "1" and "01" are equal in value but differ in their bytes, so a packet may hold both as
    // separate areas.
    static const std::vector<std::string> pool{"1", "01", "2", "5", "9", "10", "100", "105", "777"};
    std::vector<std::string> numbers;
    for (const auto& n : pool) {
        if (chance(45)) numbers.push_back(n);
    }
    // The numbers are padded with NULs to six bytes first, so that they sort by the same keys that
    // ExpectMergedFrom later takes from the records.
    std::sort(numbers.begin(), numbers.end(), [](const std::string& a, const std::string& b) {
        return OrderKey(std::string(a + std::string(6 - a.size(), '\0'))) <
               OrderKey(std::string(b + std::string(6 - b.size(), '\0')));
    });
    PacketSpec spec;
    spec.loginName = "USER " + side;
    spec.withXti = chance(70);
    spec.datGap = chance(30) ? static_cast<std::size_t>(1 + upTo(40)) : 0;
    spec.reverseDat = chance(25);
    // The loop may add no line at all, which leaves a list that is present but empty, a different
    // case from having no list.
    if (chance(50)) {
        std::vector<std::string> lines;
        for (int i = upTo(3); i > 0; --i)
            lines.push_back(side + "-FILE" + std::to_string(i) + ".ZIP");
        spec.newFiles = lines;
    }
    for (const auto& n : numbers) {
        auto area = Area(n, upTo(6), side + n);
        // An area with messages always gets its .mix group; an empty one gets a group about half
        // the time, so groups with no messages occur too.
        area.inMix = !area.messages.empty() || chance(50);
        // Drawn from 0 up to the message count, so the personal count never exceeds the total.
        area.personal = upTo(static_cast<int>(area.messages.size()));
        for (auto& m : area.messages) {
            m.from = side + " sender " + std::to_string(rng() % 1000);
            m.to = "To " + std::to_string(rng() % 1000);
            // Gives 1 to 65535; zero is never drawn.
            m.number = 1 + upTo(65534);
            m.replyTo = upTo(100);
            m.flags = upTo(65535);
            m.xti = {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng())};
            const std::size_t length =
                chance(4) ? 60000 + static_cast<std::size_t>(upTo(10000)) : upTo(300);
            // Lengths run from 0 to 300, or from 60000 to 70000 for about 4 messages in 100. The
            // bytes are arbitrary, so a text may hold NULs and line ends anywhere.
            m.text.resize(length);
            for (auto& ch : m.text) ch = static_cast<char>(rng());
        }
        spec.areas.push_back(std::move(area));
    }
    return spec;
}

// One template serves both the area records of the .inf and the group records of the .mix. The
// copy keeps all the bytes of the number, padding included, as the keys need.
template <typename Record>
std::string NumberOf(const Record& r) {
    return std::string(r.areaNumber());
}

// The merged packet as it must be, worked out from the two packets read before the pass.
void ExpectMergedFrom(const LogicalPacket& source, const LogicalPacket& destination,
                      const LogicalPacket& merged) {
    // Header: the source's, tail zeroed.
    const auto& h = merged.header.bytes();
    // Only the bytes before the reserved tail must match the source; the tail is checked on its
    // own, because the source's may hold something other than zeros.
    EXPECT_TRUE(std::equal(h.begin(), h.begin() + InfHeader::Offset::reservedTail,
                           source.header.bytes().begin()));
    EXPECT_TRUE(std::all_of(h.begin() + InfHeader::Offset::reservedTail, h.end(),
                            [](std::uint8_t b) { return b == 0; }));

    // Areas: the union in area order, a shared one from the source.
    std::map<std::pair<int, std::string>, InfAreaRecord> areas;
    for (const auto& a : destination.areas) areas[OrderKey(NumberOf(a))] = a;
    // Runs after the destination's loop so that the source's record replaces a shared one. With
    // areas 1 and 2 in the destination and 2 and 3 in the source, 1 is the destination's and 2 and
    // 3 the source's.
    for (const auto& a : source.areas) areas[OrderKey(NumberOf(a))] = a;
    std::vector<InfAreaRecord> expectedAreas;
    for (const auto& [key, a] : areas) expectedAreas.push_back(a);
    EXPECT_EQ(merged.areas, expectedAreas);

    // Groups: the union in area order; source messages first; fresh ftiOffsets.
    std::map<std::pair<int, std::string>, std::pair<const LogicalGroup*, const LogicalGroup*>>
        groups;
    // Either pointer stays null when that side has no group for the area. They point into the two
    // packets passed in, which outlive the map.
    for (const auto& g : source.groups) groups[OrderKey(NumberOf(g.record))].first = &g;
    for (const auto& g : destination.groups) groups[OrderKey(NumberOf(g.record))].second = &g;
    // Fatal because the loop below indexes merged.groups by position and would run past its end if
    // groups were missing.
    ASSERT_EQ(merged.groups.size(), groups.size());
    std::size_t index = 0;
    // Counts the messages of the groups already passed, which fixes where the next group starts.
    // Groups of 2 and 3 messages put the third at record 5; an empty group shares its offset with
    // the one after it.
    std::size_t before = 0;
    for (const auto& [key, sides] : groups) {
        const auto& out = merged.groups[index++];
        SCOPED_TRACE("area " + key.second.substr(0, key.second.find('\0')));
        EXPECT_EQ(NumberOf(out.record), key.second);
        EXPECT_EQ(out.record.ftiOffset(), static_cast<std::int32_t>(kFtiRecordSize * before));
        std::vector<LogicalMessage> expected;
        int personal = 0;
        // Works on copies of the messages, so the packets read before the pass stay as they were.
        // An absent group adds nothing to either count.
        auto add = [&](const LogicalGroup* g, std::int32_t shift) {
            if (!g) return;
            personal += g->record.personalMessages();
            for (auto m : g->messages) {
                m.record.setTextOffset(m.record.textOffset() + shift);
                expected.push_back(m);
            }
        };
        // The source's texts follow the destination's in the joined .dat, so their offsets grow by
        // the destination's old size: with 500 bytes there, a source text at 20 is expected at
        // 520. The destination's own offsets do not move.
        add(sides.first, static_cast<std::int32_t>(destination.datSize));
        add(sides.second, 0);
        EXPECT_EQ(out.record.totalMessages(), static_cast<int>(expected.size()));
        EXPECT_EQ(out.record.personalMessages(), personal);
        ASSERT_EQ(out.messages.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(out.messages[i].record, expected[i].record) << "message " << i;
            // Compared inside EXPECT_TRUE so that a mismatch does not print up to 70000 bytes of
            // binary text.
            EXPECT_TRUE(out.messages[i].text == expected[i].text) << "message " << i;
            EXPECT_EQ(out.messages[i].xti, expected[i].xti) << "message " << i;
        }
        before += expected.size();
    }
    // The sizes add up in full, so bytes that no message points to, such as the gaps from datGap,
    // are carried along as well.
    EXPECT_EQ(merged.datSize, source.datSize + destination.datSize);
    EXPECT_TRUE(merged.hasXti);
    // Two bytes for each message, even when one or both packets came without an .xti.
    EXPECT_EQ(merged.xtiSize, 2 * before);
    EXPECT_EQ(merged.newFiles, source.newFiles + test::SeparatorBlock() + destination.newFiles);
}

TEST(MergePass, RandomPacketsRoundTripThroughOneOrTwoPasses) {
    for (unsigned seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        WorkTree w;
        test::WritePacketFolder(RandomPacket(rng, "D"), w.work2);
        // Odd seeds run two passes, even seeds one. The second pass merges a new source into the
        // result of the first, so a merged packet is also tested as a destination.
        const int passes = 1 + static_cast<int>(seed % 2);
        for (int pass = 0; pass < passes; ++pass) {
            // Only work1 and work3 are emptied; work2 must survive, as it carries the result into
            // the next pass.
            fs::remove_all(w.work1);
            fs::remove_all(w.work3);
            fs::create_directories(w.work1);
            fs::create_directories(w.work3);
            test::WritePacketFolder(RandomPacket(rng, "S" + std::to_string(pass)), w.work1);
            // Both packets are read now because after the pass and InstallResults work2 no longer
            // holds the original destination.
            const auto source = ReadPacketFolder(w.work1, "kestrove");
            const auto destination = ReadPacketFolder(w.work2, "kestrove");

            const auto result = RunPass(w);
            ASSERT_EQ(result.outcome, MergePassOutcome::Merged) << result.status.detail();
            test::InstallResults(w.work3, w.work2);
            const auto merged = ReadPacketFolder(w.work2, "kestrove");
            std::size_t total = 0;
            for (const auto& g : merged.groups) total += g.messages.size();
            EXPECT_EQ(static_cast<std::size_t>(result.messageCount), total);
            ExpectMergedFrom(source, destination, merged);
            // A failed ASSERT inside ExpectMergedFrom leaves only that function, so the test has
            // to stop itself here.
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The pass as the driver sees it.

PacketSpec SmallPacket(const std::string& side, std::vector<std::string> numbers) {
    // Each area gets two messages and the areas keep the order given, so two areas a side make a
    // merge of 8 messages.
    PacketSpec spec;
    for (const auto& n : numbers) spec.areas.push_back(Area(n, 2, side + n));
    spec.newFiles = std::vector<std::string>{side + ".ZIP"};
    return spec;
}

TEST(MergePass, ReportsToItsHooksInOrderAndNamesOutputsAfterTheDestination) {
    WorkTree w;
    auto source = SmallPacket("S", {"1"});
    // 16 messages here and two in each of the destination's two areas make the 20 expected below.
    // Fifteen is passed only once, whether the 16 or all 20 are counted.
    source.areas[0] = Area("1", 16, "S1");
    source.bulletins = {{"BULL.TXT", "bulletin"}};
    auto destination = SmallPacket("D", {"1", "2"});
    // The destination is in capitals and the id in mixed case, so the expected names show whose
    // spelling wins. It also lacks an .xti and a new files list, yet both must appear among the
    // outputs.
    destination.capitals = true;
    destination.withXti = false;
    destination.newFiles.reset();
    test::WritePacketFolder(source, w.work1);
    test::WritePacketFolder(destination, w.work2);

    std::vector<std::string> calls;
    MergePassHooks hooks;
    hooks.counted = [&](std::int32_t n) { calls.push_back("counted " + std::to_string(n)); };
    hooks.indexMergeStarting = [&] { calls.push_back("merging"); };
    hooks.everyFifteen = [&] { calls.push_back("15"); };
    hooks.textsAppended = [&] { calls.push_back("appended"); };
    const auto result = RunPass(w, hooks, "KesTrove");
    ASSERT_EQ(result.outcome, MergePassOutcome::Merged) << result.status.detail();
    EXPECT_EQ(result.messageCount, 20);
    EXPECT_EQ(calls, (std::vector<std::string>{"counted 20", "merging", "15", "appended"}));

    std::vector<std::string> outputs;
    for (const auto& [name, bytes] : Snapshot(w.work3)) outputs.push_back(name);
    EXPECT_EQ(outputs, (std::vector<std::string>{"KESTROVE.FTI", "KESTROVE.INF", "KESTROVE.MIX",
                                                 "KESTROVE.XTI", "NEWFILES.BW"}));
    // InstallResults has not run, so the pass itself put the bulletin into work2.
    EXPECT_EQ(ReadBytes(w.work2 / "BULL.TXT"), "bulletin");
}

// Runs the pass and expects it refused with work2 exactly as it was and nothing in work3.
void ExpectRefused(const WorkTree& w, MergePassOutcome outcome) {
    // Snapshot takes files above 16 MiB by size only, so for the enlarged .dat this proves an
    // unchanged length, not unchanged bytes.
    const auto before = Snapshot(w.work2);
    const auto result = RunPass(w);
    EXPECT_EQ(result.outcome, outcome) << result.status.detail();
    EXPECT_FALSE(result.status.detail().empty());
    EXPECT_EQ(Snapshot(w.work2), before);
    EXPECT_TRUE(fs::is_empty(w.work3));
}

// Stores the value low byte first: 1231, or 0x04CF, becomes CF 04. Both bytes must already lie
// within the file.
void PatchWord(const fs::path& file, std::size_t offset, int value) {
    auto bytes = ReadBytes(file);
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
    WriteBytes(file, bytes);
}

TEST(MergePass, DamagedPacketsAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        bool damageSource;
        std::function<void(const fs::path&)> damage;
    };
    // Each source here has four messages, so an .fti cut to three records is just one short of
    // what the .mix counts call for.
    const Case cases[] = {
        {"declared ftiRecordLength", true,
         [](const fs::path& a) { PatchWord(a / "kestrove.inf", 982, 190); }},
        {".fti shorter than the counts", true,
         [](const fs::path& a) { fs::resize_file(a / "kestrove.fti", 3 * kFtiRecordSize); }},
        {"a text past the .dat", true,
         [](const fs::path& a) { fs::resize_file(a / "kestrove.dat", 10); }},
        {"a required member missing", true,
         [](const fs::path& a) { fs::remove(a / "kestrove.mix"); }},
        {"destination declared headerLength", false,
         [](const fs::path& a) { PatchWord(a / "kestrove.inf", 976, 1231); }},
        {"destination .fti short", false,
         [](const fs::path& a) { fs::resize_file(a / "kestrove.fti", 100); }},
        {"destination text past the .dat", false,
         [](const fs::path& a) { fs::resize_file(a / "kestrove.dat", 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkTree w;
        auto source = SmallPacket("S", {"1", "3"});
        // Gives the pass something it would copy into work2, so a bulletin copied before the
        // refusal shows up in the snapshot.
        source.bulletins = {{"BULL.TXT", "from the source"}};
        test::WritePacketFolder(source, w.work1);
        test::WritePacketFolder(SmallPacket("D", {"1", "2"}), w.work2);
        c.damage(c.damageSource ? w.work1 : w.work2);
        ExpectRefused(w, c.damageSource ? MergePassOutcome::SourceInvalid
                                        : MergePassOutcome::DestinationInvalid);
    }
}

TEST(MergePass, FaultsTheEnginesGetPastDoNotStopTheMerge) {
    WorkTree w;
    test::WritePacketFolder(SmallPacket("S", {"1", "3"}), w.work1);
    test::WritePacketFolder(SmallPacket("D", {"1", "2"}), w.work2);
    // Four messages make 8 bytes of pairs, and the extra one leaves half a pair at the end. The
    // merged .xti must still be exactly 8 times 2 bytes, without the stray one.
    WriteBytes(w.work1 / "kestrove.xti", ReadBytes(w.work1 / "kestrove.xti") + "x");
    const auto result = RunPass(w);
    ASSERT_EQ(result.outcome, MergePassOutcome::Merged) << result.status.detail();
    EXPECT_EQ(result.messageCount, 8);
    EXPECT_EQ(fs::file_size(w.work3 / "kestrove.xti"), 16u);
}

TEST(MergePass, ACutMixRecordIsRefusedRatherThanLosingItsGroup) {
    WorkTree w;
    test::WritePacketFolder(SmallPacket("S", {"1", "3"}), w.work1);
    test::WritePacketFolder(SmallPacket("D", {"1", "2"}), w.work2);
    const auto mix = ReadBytes(w.work2 / "kestrove.mix");
    // Cuts into the last record, the group of area 2, and leaves the first one whole.
    WriteBytes(w.work2 / "kestrove.mix", mix.substr(0, mix.size() - 5));
    EXPECT_EQ(RunPass(w).outcome, MergePassOutcome::DestinationInvalid);
}

TEST(MergePass, AMergeThatCannotBeWrittenIsRefusedAndTheDestinationKept) {
    // Areas whose counts are raised to the figures below, with an .fti of empty records to match.
    auto inflate = [](const fs::path& area, int total, int personal) {
        auto mix = ReadBytes(area / "kestrove.mix");
        // Replaces the first group, that of area 1, which both packets share. The two further .fti
        // records belong to the second area, so a total of 40000 needs 40002.
        mix.replace(0, kMixRecordSize, test::MixBytes("1", total, personal));
        WriteBytes(area / "kestrove.mix", mix);
        fs::resize_file(area / "kestrove.fti",
                        static_cast<std::uintmax_t>(total + 2) * kFtiRecordSize);
    };
    struct Case {
        const char* what;
        std::function<void(const WorkTree&)> setUp;
        MergePassOutcome outcome;
    };
    // The limits are tested at their edges: 40000 + 25536 is 65536, one more than 16 bits hold,
    // while 25535 just fits. The personal case keeps the totals at 2 + 2, so only the personal sum
    // overflows. The .dat case makes the two sizes add up to 2147483648, one byte too many.
    const Case cases[] = {
        {"shared area of 65536 messages",
         [&](const WorkTree& w) {
             inflate(w.work1, 40000, 0);
             inflate(w.work2, 25536, 0);
         },
         MergePassOutcome::SourceTooLarge},
        {"shared area of 65535 messages fits",
         [&](const WorkTree& w) {
             inflate(w.work1, 40000, 0);
             inflate(w.work2, 25535, 0);
         },
         MergePassOutcome::Merged},
        {"shared area of 65536 personal messages",
         [&](const WorkTree& w) {
             inflate(w.work1, 2, 40000);
             inflate(w.work2, 2, 25536);
         },
         MergePassOutcome::SourceTooLarge},
        {".dat past 2,147,483,647 bytes",
         [&](const WorkTree& w) {
             // Sparse: takes no room on disk.
             fs::resize_file(w.work2 / "kestrove.dat",
                             2147483647 - fs::file_size(w.work1 / "kestrove.dat") + 1);
         },
         MergePassOutcome::SourceTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkTree w;
        test::WritePacketFolder(SmallPacket("S", {"1", "2"}), w.work1);
        test::WritePacketFolder(SmallPacket("D", {"1", "3"}), w.work2);
        c.setUp(w);
        if (c.outcome == MergePassOutcome::Merged) {
            EXPECT_EQ(RunPass(w).outcome, MergePassOutcome::Merged);
        } else {
            ExpectRefused(w, c.outcome);
        }
    }
}

// Fails every read, write and close of a pass in turn; each failure leaves work2 as it was.
void ExpectEveryFailureLeavesTheDestination(const std::vector<std::string>& source,
                                            const std::vector<std::string>& destination) {
    // The two bulletins have the same name in different case, so a pass that fails after touching
    // the destination's must put back both its bytes and its spelling.
    auto prepare = [&](WorkTree& w) {
        auto s = SmallPacket("S", source);
        s.areas[0].messages[0].text = std::string(70000, 's');  // more than one piece
        s.bulletins = {{"BULL.TXT", "the source's bulletin"}};
        test::WritePacketFolder(s, w.work1);
        auto d = SmallPacket("D", destination);
        d.bulletins = {{"bull.txt", "the destination's bulletin"}};  // another spelling
        test::WritePacketFolder(d, w.work2);
    };
    // Renames are failed too, besides reads, writes and closes.
    for (const auto point :
         {FaultPoint::Read, FaultPoint::Write, FaultPoint::Close, FaultPoint::Rename}) {
        // A run without faults first counts the operations of this kind, which tells the loop
        // below how many there are to fail.
        std::uint64_t operations = 0;
        {
            WorkTree w;
            prepare(w);
            FaultInjector::disarm();
            ASSERT_EQ(RunPass(w).outcome, MergePassOutcome::Merged);
            operations = FaultInjector::count(point);
        }
        // With a count of zero the loop would not run and the test would pass without checking
        // anything.
        ASSERT_GT(operations, 0u);
        for (std::uint64_t nth = 1; nth <= operations; ++nth) {
            SCOPED_TRACE("operation " + std::to_string(static_cast<int>(point)) + " #" +
                         std::to_string(nth));
            WorkTree w;
            prepare(w);
            const auto before = Snapshot(w.work2);
            // Armed only after the packets and the first snapshot are made, and disarmed before
            // the second snapshot, so that the fault falls in the pass and not in the test's own
            // file work.
            FaultInjector::arm(point, nth);
            const auto result = RunPass(w);
            FaultInjector::disarm();
            EXPECT_EQ(result.outcome, MergePassOutcome::Failed);
            EXPECT_FALSE(result.status.detail().empty());
            EXPECT_EQ(Snapshot(w.work2), before);
        }
    }
}

TEST(MergePass, AnyFailedReadOrWriteEndsThePassWithTheDestinationUnchanged) {
    {
        SCOPED_TRACE("lists in area order, walked");
        ExpectEveryFailureLeavesTheDestination({"1", "3"}, {"1", "2"});
    }
    {
        SCOPED_TRACE("lists out of area order, merged by identity");
        // Area 1 is shared here as in the first case, but neither list is ascending, and the long
        // text now belongs to area 3.
        ExpectEveryFailureLeavesTheDestination({"3", "1"}, {"2", "1"});
    }
}

}  // namespace
}  // namespace velmora
