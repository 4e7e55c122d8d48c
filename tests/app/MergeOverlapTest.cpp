// SPDX-License-Identifier: GPL-3.0-or-later
// Mail is merged message by message: what a source shares with the destination is left out
// (its reader flags and marks added to the destination's copy), the rest merged, and a purge's
// archive never gets a message twice.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/MergeRun.h"
#include "packet/PacketCheck.h"
#include "staging/WorkAreas.h"
#include "support/DriverFixture.h"
#include "support/PacketReader.h"
#include "zip/HollowFiles.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Outcome = MergeSourceReport::Outcome;

// The areas come in by value and are moved on, so a caller that passes a named area keeps its own:
// the personal count test still copies messages out of `mine` after its packet is written.
test::PacketSpec Packet(std::vector<test::AreaSpec> areas) {
    test::PacketSpec spec = test::PacketOf(std::move(areas));
    spec.newFiles = std::vector<std::string>{"FILE.ZIP  a file"};
    return spec;
}

// A message as the rule compares it: area, every .fti field but the text offset, the text.
std::string Identity(const std::string& area, const test::LogicalMessage& m) {
    // Works on a copy, as the offset is overwritten. A message's text lies at another place in
    // each .dat, so with the offset left in, the same message would differ between a source and
    // the rebuilt packet.
    FtiRecord record = m.record;
    record.setTextOffset(0);
    // The record's bytes go in with their length: built from the pointer alone, the string would
    // end at the first zero byte and unlike records could look the same. The .xti pair is left
    // out, so added flags or marks do not make another message.
    return area + "|" +
           std::string(reinterpret_cast<const char*>(record.bytes().data()),
                       record.bytes().size()) +
           "|" + m.text;
}

// How many times the packet holds each message.
std::map<std::string, int> Held(const test::LogicalPacket& p) {
    // Counts rather than a set, so that a message held twice differs from one held once; the area
    // is part of the key, so copies in two areas are two entries.
    std::map<std::string, int> held;
    for (const auto& g : p.groups) {
        for (const auto& m : g.messages) ++held[Identity(std::string(g.record.areaNumber()), m)];
    }
    return held;
}

// What a reader relies on: each group counts its records, which follow one another, every
// text lies in the .dat, which holds nothing else.
void ExpectSound(const fs::path& archive, const std::string& what) {
    const auto p = test::ReadPacketArchive(archive, "kestrove");
    // Summed over all groups and compared with the .dat's size at the end: bytes of a left-out
    // text still in the .dat would make it larger than the sum, and two records sharing one text
    // would make the sum larger than the file.
    std::size_t texts = 0;
    for (const auto& g : p.groups) {
        EXPECT_EQ(static_cast<std::size_t>(g.record.totalMessages()), g.messages.size()) << what;
        EXPECT_LE(g.record.personalMessages(), g.record.totalMessages()) << what;
        for (const auto& m : g.messages) texts += m.text.size();
    }
    EXPECT_EQ(p.datSize, texts) << what;
}

// kestrove.999 holds area 1 (3 messages); kestrove.mo1 (area 1: 2 others, area 2: 5) is merged
// first, then kestrove.tu1 as each case makes it.
test::PacketSpec Destination() {
    // Test areas of the same number and tag begin with the same messages whatever their count, and
    // the cases rely on it: Area("1", 2) is the first two of these three.
    return Packet({test::Area("1", 3)});
}
// The tag "x" makes the two messages of area 1 differ from the destination's, so all 7 are new and
// the packet holds 3 + 7 = 10 before the second source comes.
test::PacketSpec FirstSource() {
    return Packet({test::Area("1", 2, "x"), test::Area("2", 5)});
}

TEST(MergeOverlap, WhatASourceSharesWithTheDestinationIsLeftOut) {
    struct Case {
        const char* what;
        // Called anew for each pass, so a case that edits its packet starts from a fresh one both
        // times. A plain function such as FirstSource fits here as well as a lambda.
        std::function<test::PacketSpec()> second;
        std::size_t messagesAfter;  // in the rebuilt packet (3 + 7 before the second)
        std::int64_t leftOut;       // of the second source
        Outcome outcome;            // of the second source
    };
    const auto some = [] {  // area 2's first three, and two new in area 3
        auto p = Packet({test::Area("2", 5), test::Area("3", 2)});
        // Three messages of area 2 are held already and the two of area 3 are not: 3 left out, 10
        // + 2 = 12 after.
        p.areas[0].messages.resize(3);
        return p;
    };
    const Case cases[] = {
        {"none: other mail", [] { return Packet({test::Area("2", 4, "n")}); }, 14, 0,
         Outcome::Merged},
        {"some", some, 12, 3, Outcome::Merged},
        {"all: the first source again", FirstSource, 10, 7, Outcome::AlreadyMerged},
        {"all: a part of the destination's own",
         [] {
             // Losing its first message puts the two others at other positions than in the
             // destination; both must still be found, so the match cannot go by position.
             auto p = Destination();
             p.areas[0].messages.erase(p.areas[0].messages.begin());
             return p;
         },
         10, 2, Outcome::AlreadyMerged},
        {"all: a part of the first source",
         [] {
             auto p = FirstSource();
             p.areas[1].messages.resize(2);
             return p;
         },
         10, 4, Outcome::AlreadyMerged},
        {"no messages at all: its areas still count", [] { return Packet({test::Area("4", 0)}); },
         10, 0, Outcome::Merged},
        {"the same message in two areas: the other area's copy is new",
         [] {
             // Area 1's message is the destination's own and is left out; the same record and text
             // under area 5 counts as another message, so 10 + 1 = 11.
             auto p = Packet({test::Area("1", 1), test::Area("5", 0)});
             p.areas[1].messages = p.areas[0].messages;
             return p;
         },
         11, 1, Outcome::Merged},
        {"one byte of one text differs",
         [] {
             // The text keeps its length, so a comparison of sizes would not tell the two apart.
             // The other 6 of the 7 are left out and this one is added: 11.
             auto p = FirstSource();
             p.areas[1].messages[4].text.back() = '!';
             return p;
         },
         11, 6, Outcome::Merged},
        {"one field of one record differs",
         [] {
             // This is the flags field of the .fti record, which is compared, and not the .xti
             // pair, which is not: a change here makes a new message.
             auto p = FirstSource();
             p.areas[0].messages[0].flags ^= 1;
             return p;
         },
         11, 6, Outcome::Merged},
        {"a reply link differs",
         [] {
             auto p = FirstSource();
             p.areas[1].messages[2].replyTo = 9;
             return p;
         },
         11, 6, Outcome::Merged},
        {"a repeat inside the source, the destination holding it once",
         [] {
             // The source holds messages 1, 2 and 1 again, the destination 1 and 2 once each. One
             // copy of each is left out and the repeat is merged, giving 2 left out and 11 after.
             auto p = Packet({test::Area("2", 2)});
             p.areas[0].messages.push_back(p.areas[0].messages[0]);
             return p;
         },
         11, 2, Outcome::Merged},
        {"a repeat inside the source, the destination lacking it",
         [] {
             // Copies are matched against what the destination held before this source, not
             // against the source itself: both are merged, 10 + 2 = 12, and none is left out.
             auto p = Packet({test::Area("6", 1)});
             p.areas[0].messages.push_back(p.areas[0].messages[0]);
             return p;
         },
         12, 0, Outcome::Merged},
        {"overlapping both the destination and the first source, and a new one",
         [] {
             // Area 1 brings two of the destination's own and one of the first source's, area 2
             // two of the first source's and a new one: 3 + 2 = 5 left out, 10 + 1 = 11 after.
             auto p = Packet({test::Area("1", 2), test::Area("2", 5)});
             auto first = test::Area("1", 2, "x");
             p.areas[0].messages.push_back(first.messages[1]);
             p.areas[1].messages.resize(2);
             p.areas[1].messages.push_back(test::Msg("One more.\r"));
             return p;
         },
         11, 5, Outcome::Merged},
    };
    // The destination's texts, hollow until the comparison needs them, are filled from the
    // archive behind the source merged just before; or an earlier run unpacked them already.
    for (const bool hollow : {false, true}) {
        // Each case gets its own fixture and so its own packets. A failed ASSERT leaves the whole
        // test, the cases after it included, while a failed EXPECT lets them run.
        for (const auto& c : cases) {
            const std::string what = std::string(c.what) + (hollow ? ", texts in the archive" : "");
            test::DriverFixture fx;
            const fs::path dest = fx.work / "kestrove.999";
            test::WritePacketArchive(Destination(), dest);
            test::WritePacketArchive(FirstSource(), fx.work / "kestrove.mo1");
            const auto second = c.second();
            test::WritePacketArchive(second, fx.work / "kestrove.tu1");
            ASSERT_TRUE(fx.choose("kestrove.999", false).accepted);
            if (!hollow) {
                ASSERT_TRUE(WorkAreas(fx.program).fillHollow());
            }
            // Shows that the two passes really start from different states; otherwise both could
            // read the texts from the same place and one way would go untested.
            EXPECT_EQ(HollowFiles::Find(fx.work2(), "kestrove.dat").has_value(), hollow);
            fx.select({"kestrove.mo1"});
            ASSERT_EQ(fx.merge().outcome, MergeRunOutcome::Rebuilt) << what;
            // Taken after the first merge and before the second, so it holds the 10 messages the
            // second source is compared with.
            const auto before = Held(test::ReadPacketArchive(dest, "kestrove"));

            // What the first merge logged and asked goes, as the checks below count the questions
            // and take the last one logged. The selection goes too, or kestrove.mo1 would be
            // merged again along with kestrove.tu1.
            fx.ui.log.clear();
            fx.ui.notices.clear();
            fx.ui.questions.clear();
            fx.selection.clear();
            fx.select({"kestrove.tu1"});
            const MergeReport report = fx.merge();
            EXPECT_EQ(report.outcome, MergeRunOutcome::Rebuilt) << what;
            ASSERT_EQ(report.sources.size(), 1u);
            EXPECT_EQ(report.sources[0].outcome, c.outcome) << what;
            EXPECT_EQ(report.sources[0].leftOut, c.leftOut) << what;
            EXPECT_EQ(report.messageCount, static_cast<std::int32_t>(c.messagesAfter)) << what;

            const auto after = test::ReadPacketArchive(dest, "kestrove");
            EXPECT_EQ(test::DescribeAll(after).size(), c.messagesAfter) << what;
            ExpectSound(dest, what);
            // The staged packet in work2 is checked apart from the archive, since the next merge
            // starts from it.
            EXPECT_TRUE(CheckPacket(fx.work2(), "kestrove").sound()) << what;
            // Each message as many times as the more of the two held it.
            auto expected = before;
            // The source is written out and read back, so that its messages carry real .fti
            // records and can be keyed by Identity just as the destination's are.
            const auto source = [&] {
                test::WritePacketArchive(second, fx.root.path() / "second.zip");
                return Held(test::ReadPacketArchive(fx.root.path() / "second.zip", "kestrove"));
            }();
            // The larger count and not the sum: held once and brought twice gives 2, not 3. A
            // message the destination lacks starts at 0 and takes the source's count.
            for (const auto& [message, n] : source) {
                expected[message] = std::max(expected[message], n);
            }
            EXPECT_EQ(Held(after), expected) << what;
            // The final question says how many were left out, and of which source.
            ASSERT_EQ(fx.ui.questions.size(), 1u) << what;
            const std::string asked = fx.ui.calls("question: ").back();
            // Position 0 means the question opens with this sentence, as with "kestrove.tu1: 3."
            // in the case of some shared; where nothing is left out the sentence must not appear
            // at all.
            EXPECT_EQ(asked.find("Messages already in the destination packet and left out: "
                                 "kestrove.tu1: " +
                                 std::to_string(c.leftOut) + ". Merge successfully."),
                      c.leftOut > 0 ? 0 : std::string::npos)
                << what << ": " << asked;
        }
    }
}

TEST(MergeOverlap, TheLeftOutCopysFlagsAndMarksAreAddedNeverTaken) {
    // The destination's area 1: pairs {1,1} {2,1} {3,1}. The source is its first two messages
    // (read, replied and saved in one, marked for printing in the other), with or without a
    // new one.
    const auto source = [](bool withNew) {
        // Built from the destination's own packet, so the two messages match in all that is
        // compared and differ in their .xti pairs alone.
        auto p = Destination();
        p.areas[0].messages.resize(2);
        // This pair lacks kRead, so the kRead expected below can come only from the destination's
        // copy. The zero second byte likewise must not clear the 1 held there.
        p.areas[0].messages[0].xti = {XtiRecord::kReplied | XtiRecord::kSaved, 0};
        p.areas[0].messages[1].xti = {0, XtiRecord::kMarkedPrint};
        // With a new message the source is merged; without one it is passed over, and the flags
        // and marks must reach the archive all the same.
        if (withNew) p.areas[0].messages.push_back(test::Msg("A new one.\r"));
        return p;
    };
    for (const bool withNew : {false, true}) {
        for (const bool hollow : {false, true}) {
            SCOPED_TRACE(std::string(withNew ? "merged" : "passed over") +
                         (hollow ? ", texts in the archive" : ""));
            test::DriverFixture fx;
            const fs::path dest = fx.work / "kestrove.999";
            test::WritePacketArchive(Destination(), dest);
            test::WritePacketArchive(source(withNew), fx.work / "kestrove.mo1");
            ASSERT_TRUE(fx.choose("kestrove.999", false).accepted);
            if (!hollow) {
                ASSERT_TRUE(WorkAreas(fx.program).fillHollow());
            }
            fx.select({"kestrove.mo1"});
            const MergeReport report = fx.merge();
            ASSERT_EQ(report.outcome, MergeRunOutcome::Rebuilt);
            EXPECT_EQ(report.sources[0].outcome,
                      withNew ? Outcome::Merged : Outcome::AlreadyMerged);
            EXPECT_EQ(report.sources[0].leftOut, 2);
            const auto after = test::ReadPacketArchive(dest, "kestrove");
            ASSERT_EQ(after.groups.size(), 1u);
            const auto& messages = after.groups[0].messages;
            ASSERT_EQ(messages.size(), withNew ? 4u : 3u);
            const std::size_t first = withNew ? 1 : 0;  // the source's new one comes first
            using Pair = std::array<std::uint8_t, 2>;
            // The two pairs are joined bit by bit: {1, 1} with {kReplied | kSaved, 0} gains the
            // two flags in its first byte and keeps its 1 in the second.
            EXPECT_EQ(messages[first].xti,
                      (Pair{XtiRecord::kRead | XtiRecord::kReplied | XtiRecord::kSaved, 1}));
            EXPECT_EQ(messages[first + 1].xti, (Pair{2, 1 | XtiRecord::kMarkedPrint}));
            // The source did not bring this message, so its pair stays as it was.
            EXPECT_EQ(messages[first + 2].xti, (Pair{3, 1}));
            ExpectSound(dest, "flags");
        }
    }
}

// In one run the second source overlaps the first and the destination: the texts compared lie
// in the archive and behind it, in what the run appended.
TEST(MergeOverlap, ASourceOverlapsTheOneMergedBeforeItInTheSameRun) {
    for (const bool hollow : {false, true}) {
        SCOPED_TRACE(hollow ? "texts in the archive" : "texts unpacked");
        test::DriverFixture fx;
        const fs::path dest = fx.work / "kestrove.999";
        test::WritePacketArchive(Destination(), dest);
        test::WritePacketArchive(FirstSource(), fx.work / "kestrove.mo1");
        auto second = FirstSource();
        // The second source now holds the first one's 7, the destination's third message and, with
        // the next line, a new one: 9 in all, of which 8 are left out and 1 makes 10 into 11.
        second.areas[0].messages.push_back(Destination().areas[0].messages[2]);
        second.areas[1].messages.push_back(test::Msg("One more.\r"));
        test::WritePacketArchive(second, fx.work / "kestrove.tu1");
        ASSERT_TRUE(fx.choose("kestrove.999", false).accepted);
        if (!hollow) {
            ASSERT_TRUE(WorkAreas(fx.program).fillHollow());
        }
        // The order matters to the counts: kestrove.mo1 goes first and leaves out nothing, and
        // kestrove.tu1 is then measured against what it added.
        fx.select({"kestrove.mo1", "kestrove.tu1"});
        const MergeReport report = fx.merge();
        ASSERT_EQ(report.outcome, MergeRunOutcome::Rebuilt);
        ASSERT_EQ(report.sources.size(), 2u);
        EXPECT_EQ(report.sources[0].leftOut, 0);
        EXPECT_EQ(report.sources[1].outcome, Outcome::Merged);
        EXPECT_EQ(report.sources[1].leftOut, 8);
        EXPECT_EQ(report.messageCount, 11);
        ExpectSound(dest, "one run");
        for (const auto& [message, n] : Held(test::ReadPacketArchive(dest, "kestrove"))) {
            EXPECT_EQ(n, 1) << message;
        }
    }
}

// An area's count of personal mail loses what is left out of it, and counts the rest.
TEST(MergeOverlap, ThePersonalCountLosesTheMailLeftOut) {
    test::DriverFixture fx;
    const fs::path dest = fx.work / "kestrove.999";
    auto mine = test::Area("1", 3);
    for (auto& m : mine.messages) m.to = "John Doe";
    mine.personal = 3;
    test::WritePacketArchive(Packet({mine}), dest);
    auto source = Packet({test::Area("1", 3, "p")});
    for (auto& m : source.areas[0].messages) m.to = "John Doe";
    // Two of the source's three become the destination's own messages while its area still counts
    // 3 personal, so that count is too high for what is merged.
    source.areas[0].messages[0] = mine.messages[0];
    source.areas[0].messages[1] = mine.messages[1];
    source.areas[0].personal = 3;
    test::WritePacketArchive(source, fx.work / "kestrove.mo1");
    ASSERT_TRUE(fx.choose("kestrove.999", false).accepted);
    fx.select({"kestrove.mo1"});
    const MergeReport report = fx.merge();
    ASSERT_EQ(report.outcome, MergeRunOutcome::Rebuilt);
    EXPECT_EQ(report.sources[0].leftOut, 2);
    const auto after = test::ReadPacketArchive(dest, "kestrove");
    ASSERT_EQ(after.groups.size(), 1u);
    EXPECT_EQ(after.groups[0].record.totalMessages(), 4);
    // 3 held plus 3 brought less 2 left out. Without the subtraction the area would claim 6
    // personal messages out of 4.
    EXPECT_EQ(after.groups[0].record.personalMessages(), 4);
}

TEST(MergeOverlap, NothingToAddLeavesTheArchiveAsItWas) {
    test::DriverFixture fx;
    const fs::path dest = fx.work / "kestrove.999";
    test::WritePacketArchive(Destination(), dest);
    auto same = Destination();
    // With marks to add, a source passed over still changes the archive; zero pairs add no bit, so
    // there is nothing to write.
    for (auto& m : same.areas[0].messages) m.xti = {0, 0};  // adds nothing
    test::WritePacketArchive(same, fx.work / "kestrove.mo1");
    ASSERT_TRUE(fx.choose("kestrove.999", false).accepted);
    // Read after the destination is chosen and just before the merge, so the comparison covers the
    // merge alone.
    const auto bytes = test::ReadBytes(dest);
    fx.select({"kestrove.mo1"});
    EXPECT_EQ(fx.merge().sources[0].outcome, Outcome::AlreadyMerged);
    EXPECT_EQ(test::ReadBytes(dest), bytes);
}

// Three areas of 6 messages, the first 3 of each from January 1996 (today is 15 Aug 1996).
test::PacketSpec OldAndNew() {
    auto spec = Packet({});
    for (const std::string number : {"1", "2", "3"}) {
        auto area = test::Area(number, 6);
        // The first three of each area are old enough for the purge below to drop, 9 of 18 in all;
        // the others keep the date they were made with.
        for (std::size_t i = 0; i < 3; ++i) area.messages[i].date = "01 Jan 96  10:00:00";
        spec.areas.push_back(area);
    }
    return spec;
}

TEST(MergeOverlap, PurgeSaveMergeBackPurgeSaveHoldsEveryMessageOnce) {
    test::DriverFixture f;
    const fs::path dest = f.work / "kestrove.999";
    const fs::path archive = f.work / "archive" / "kestrove.999";
    test::WritePacketArchive(OldAndNew(), dest);
    ASSERT_TRUE(f.choose("kestrove.999", false).accepted);
    const auto all = Held(test::ReadPacketArchive(dest, "kestrove"));
    f.settings.purge = {false, false, true, ""};
    // Clears the results each time, so that the check for a single result further down sees this
    // purge's alone.
    const auto purge = [&f] {
        f.ui.results.clear();
        f.inputs = {"30"};
        f.ui.answers = {true};
        return f.purge();
    };
    // Adds the counts up, so a message both in the destination and in the archive would count 2
    // and differ from `all`. It fits right after a purge, when the two share nothing, and not
    // after the archive is merged back.
    const auto together = [&] {
        auto held = Held(test::ReadPacketArchive(dest, "kestrove"));
        for (const auto& [message, n] : Held(test::ReadPacketArchive(archive, "kestrove"))) {
            held[message] += n;
        }
        return held;
    };

    PurgeReport first = purge();
    ASSERT_EQ(first.outcome, PurgeRunOutcome::Rebuilt);
    EXPECT_EQ(first.saved, 9);
    EXPECT_EQ(first.savedBefore, 0);
    EXPECT_EQ(together(), all);
    // The second round starts from what the first one left, so a copy added to the archive by any
    // purge would show in the counts.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The archive merged back: its mail is new to the destination again.
        MergeRequest back = f.mergeRequest();
        back.sources = {archive.string()};
        // Declines the deletion of the sources: the archive is the source here, and the next purge
        // must find it in place to see what it holds already.
        f.ui.answers = {false};
        const MergeReport merged = RunMerge(back, f.ui);
        ASSERT_EQ(merged.outcome, MergeRunOutcome::Rebuilt);
        EXPECT_EQ(merged.messageCount, 18);
        // The purge took these 9 out of the destination, so none is found there and 9 + 9 makes 18
        // again.
        EXPECT_EQ(merged.sources[0].leftOut, 0);
        // Purged again: the archive holds all of it already.
        const PurgeReport again = purge();
        ASSERT_EQ(again.outcome, PurgeRunOutcome::Rebuilt);
        EXPECT_EQ(again.dropped, 9);
        // The saved count includes the messages the archive already had, and here that is all 9 of
        // them: none is written a second time.
        EXPECT_EQ(again.saved, 9);
        EXPECT_EQ(again.savedBefore, 9);
        ASSERT_EQ(f.ui.results.size(), 1u);
        EXPECT_NE(f.ui.results[0].find("Of those, already in the archive and not saved again: 9."),
                  std::string::npos)
            << f.ui.results[0];
        EXPECT_EQ(together(), all);
        ExpectSound(archive, "archive");
    }
}

}  // namespace
}  // namespace velmora
