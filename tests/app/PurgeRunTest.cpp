// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PurgeRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "app/DestinationChooser.h"
#include "base/FaultInjector.h"
#include "staging/WorkAreas.h"
#include "support/DriverFixture.h"
#include "support/PacketReader.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

// 120 messages in three areas, 20 of them (the first 10 of areas 1 and 3) from January 1996;
// today is 15 Aug 1996. Plus a bulletin and a new-files list that a purge must keep.
test::PacketSpec MixedAges() {
    test::PacketSpec spec;
    spec.id = "kestrove";
    for (const std::string number : {"1", "2", "3"}) {
        // With 40 messages an area and 10 old ones in two of them, a purge at 30 days leaves 30 +
        // 40 + 30 = 100.
        auto area = test::Area(number, 40);
        if (number != "2") {
            for (int i = 0; i < 10; ++i)
                area.messages[static_cast<std::size_t>(i)].date = "01 Jan 96  10:00:00";
        }
        spec.areas.push_back(area);
    }
    spec.bulletins = {{"bulletin.1", "Welcome"}};
    spec.newFiles = std::vector<std::string>{"FILE.ZIP  a file"};
    return spec;
}

class PurgeRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::WritePacketArchive(MixedAges(), f.work / "kestrove.999");
        ASSERT_TRUE(f.choose("kestrove.999", false).accepted);
        // Kept as the reference for the tests that expect an untouched packet. It is read after
        // the choice, so whatever choosing does to the file is not mistaken for the purge's work.
        before = ReadBytes(f.work / "kestrove.999");
        f.ui.log.clear();
    }

    test::DriverFixture f;
    std::string before;
};

TEST_F(PurgeRunTest, AnswersThatAreNoNumberDoNothing) {
    // A missing answer, blanks, text and zero all come out as 0 days, and 0 means no purge. The
    // run ends before the question, so nothing has to be answered here.
    for (const auto& answer :
         std::vector<std::optional<std::string>>{"", "0", "abc", std::nullopt, "  "}) {
        f.ui.log.clear();
        f.inputs = {answer};
        EXPECT_EQ(f.purge().outcome, PurgeRunOutcome::Declined);
        EXPECT_EQ(KeepDaysFromAnswer(answer), 0.0);
        EXPECT_TRUE(f.ui.questions.empty());
        EXPECT_TRUE(f.ui.notices.empty());
        EXPECT_EQ(ReadBytes(f.work / "kestrove.999"), before);
    }
}

TEST_F(PurgeRunTest, NoKeepsThePacket) {
    f.inputs = {"45abc"};
    f.ui.answers = {false};
    EXPECT_EQ(f.purge().outcome, PurgeRunOutcome::Declined);
    EXPECT_EQ(
        f.ui.calls("question: "),
        (std::vector<std::string>{"Do you wont delete messages written more than 45 days ago? "
                                  "20 of the 120 messages go, those 45 days old or older: 10 "
                                  "from TAG1, 10 from TAG3."}));
    // The count is the purge's own: the same packet purged gives it.
    EXPECT_TRUE(f.ui.questions[0].counted);
    EXPECT_EQ(f.ui.questions[0].going, 20);
    EXPECT_EQ(f.ui.questions[0].total, 120);
    ASSERT_EQ(f.ui.questions.size(), 1u);
    EXPECT_EQ(f.ui.questions[0].kind, Question::Kind::ConfirmPurge);
    EXPECT_EQ(f.ui.questions[0].days, 45.0);
    EXPECT_TRUE(f.ui.questions[0].archive.empty());
    EXPECT_EQ(ReadBytes(f.work / "kestrove.999"), before);
}

TEST_F(PurgeRunTest, NoDestinationIsReportedBeforeAnyQuestion) {
    f.settings.setDestinationPacket("*");
    f.inputs = {"30"};
    f.ui.answers = {true};
    const auto stepsBefore = f.ui.progressed.size();
    EXPECT_EQ(f.purge().outcome, PurgeRunOutcome::Stopped);
    EXPECT_EQ(f.ui.told(),
              (std::vector<test::ScriptedFrontEnd::Told>{{Text::SpecifyDestination, ""}}));
    EXPECT_TRUE(f.ui.questions.empty());             // nothing to count, nothing to ask
    EXPECT_EQ(f.ui.progressed.size(), stepsBefore);  // nothing was unpacked
}

TEST_F(PurgeRunTest, DropsTheOldMessagesAndReports) {
    f.inputs = {"30"};
    f.ui.answers = {true};
    const PurgeReport report = f.purge();
    EXPECT_EQ(report.outcome, PurgeRunOutcome::Rebuilt);
    EXPECT_EQ(report.kept, 100);
    EXPECT_EQ(report.dropped, 20);
    EXPECT_TRUE(report.savedIn.empty());
    EXPECT_EQ(
        f.ui.calls("message: "),
        (std::vector<std::string>{
            "Purge sucessfully. Now destination packet contains 100 messages . 20 were deleted"}));
    EXPECT_EQ(f.ui.step, Step::Done);
    // Every message judged, of the 120 counted.
    EXPECT_EQ(f.ui.lastOf(Step::Purging).total, 120);
    EXPECT_EQ(f.ui.lastOf(Step::Purging).done, 120);

    const auto purged = test::ReadPacketArchive(f.work / "kestrove.999", "kestrove");
    ASSERT_EQ(purged.groups.size(), 3u);
    // Area 1 loses its 10 old messages and area 2, which has none, stays at 40. The totals come
    // from the area records, so these must be rewritten along with the messages.
    EXPECT_EQ(purged.groups[0].record.totalMessages(), 30);
    EXPECT_EQ(purged.groups[1].record.totalMessages(), 40);
    // Two bytes for each of the 100 messages left. A file still sized for 120 would be 240 bytes
    // long, with entries that no longer match their messages.
    EXPECT_EQ(purged.xtiSize, 200u);
    const auto members = test::ReadZip(f.work / "kestrove.999");
    // The zip reader takes a path, so the bytes saved in SetUp are written out again. They go
    // outside the work directory and are read a second time below for the raw comparison.
    const auto original = test::ReadZip([&] {
        test::WriteBytes(f.root / "before.zip", before);
        return f.root / "before.zip";
    }());
    // A member absent from one list gives a text that no real member equals, so the comparison
    // fails with a readable value.
    auto memberBytes = [](const auto& list, const std::string& name) {
        for (const auto& [n, b] : list) {
            if (n == name) return b;
        }
        return std::string("<missing>");
    };
    // The unpacked contents are compared first, then the stored bytes. Equal contents alone would
    // not show that a member had been compressed anew.
    for (const std::string unchanged : {"kestrove.inf", "bulletin.1", "newfiles.bw"}) {
        EXPECT_EQ(memberBytes(members, unchanged), memberBytes(original, unchanged)) << unchanged;
        // Copied as they were, never deflated again.
        EXPECT_EQ(test::RawMember(f.work / "kestrove.999", unchanged),
                  test::RawMember(f.root / "before.zip", unchanged))
            << unchanged;
    }
}

TEST_F(PurgeRunTest, NothingOldStillRebuildsBackToBack) {
    f.inputs = {"1000"};
    f.ui.answers = {true};
    const PurgeReport report = f.purge();
    // A purge that finds nothing to drop is a success like any other: the packet is rebuilt with
    // all 120 messages and no notice is given.
    EXPECT_EQ(report.outcome, PurgeRunOutcome::Rebuilt);
    EXPECT_EQ(report.kept, 120);
    EXPECT_EQ(report.dropped, 0);
    EXPECT_TRUE(f.ui.notices.empty());
}

TEST_F(PurgeRunTest, AFailedRebuildKeepsTheOldPacket) {
    // The renames are counted on a copy of the fixture, so the packet under test is not purged
    // yet. The run there must succeed, or the count would stop short of the last rename.
    const auto renamesOfARun =
        f.countOnACopy(FaultPoint::Rename, "kestrove.999", [](test::DriverFixture& copy) {
            copy.inputs = {"30"};
            copy.ui.answers = {true};
            EXPECT_EQ(copy.purge().outcome, PurgeRunOutcome::Rebuilt);
        });
    ASSERT_GT(renamesOfARun, 0u);
    f.inputs = {"30"};
    f.ui.answers = {true};
    // The renames before the last one go through, so the failure comes when the work is done and
    // only the archive is still to be replaced. This is the hardest moment to go back from.
    FaultInjector::arm(FaultPoint::Rename, renamesOfARun);  // the archive's, the last one
    EXPECT_EQ(f.purge().outcome, PurgeRunOutcome::Stopped);
    // The injector is shared by the whole program, so it is disarmed before anything else runs,
    // above all the second purge below.
    FaultInjector::disarm();
    ASSERT_EQ(f.ui.notices.size(), 1u);
    EXPECT_EQ(f.ui.notices[0].text, Text::PackFailed);
    EXPECT_EQ(f.ui.notices[0].file, "kestrove.999");
    EXPECT_FALSE(f.ui.notices[0].failure);
    EXPECT_TRUE(f.ui.results.empty());
    EXPECT_EQ(ReadBytes(f.work / "kestrove.999"), before);
    // The work area matches the archive again: a second purge deletes the 20 once.
    f.inputs = {"30"};
    f.ui.answers = {true};
    // Had the work area kept the result of the failed run, the old messages would be gone from it
    // already and this purge would report fewer than 20 dropped.
    const PurgeReport again = f.purge();
    EXPECT_EQ(again.outcome, PurgeRunOutcome::Rebuilt);
    EXPECT_EQ(again.kept, 100);
    EXPECT_EQ(again.dropped, 20);
}

// work2 removed since the packet was chosen: the reader's marks are not taken into it alone,
// which would pass for a damaged packet; each purge asks for the destination again.
TEST_F(PurgeRunTest, AWorkAreaRemovedAsksForTheDestinationAgain) {
    fs::remove_all(f.work2());
    // The second run shows that the first refusal did not leave behind a new, incomplete work2
    // that the next purge would accept.
    for (int run = 0; run < 2; ++run) {
        f.ui.notices.clear();
        f.inputs = {"30"};
        f.ui.answers = {true};
        EXPECT_EQ(f.purge().outcome, PurgeRunOutcome::Stopped);
        EXPECT_EQ(f.ui.told(), (std::vector<test::ScriptedFrontEnd::Told>{
                                   {Text::ReselectDestination, "kestrove.999"}}));
    }
    EXPECT_EQ(ReadBytes(f.work / "kestrove.999"), before);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// The texts left in the archive are read straight from it when they lie in order, unpacked
// first when they do not; either way the purge gives the packet it gives of texts an earlier
// run unpacked into work2, members and all.
TEST(PurgeRunHollow, TheTextsLeftInTheArchiveGiveThePacketAWholeWork2Gives) {
    // The long texts make the kept ones more than one piece: they are deflated as they are
    // filtered, into the very stream the writer makes of them.
    for (const auto& [what, reversed, textBytes] :
         {std::tuple{"texts in order", false, std::size_t{0}},
          std::tuple{"texts in reverse", true, std::size_t{0}},
          std::tuple{"long texts in order", false, std::size_t{40000}}}) {
        SCOPED_TRACE(what);
        test::PacketSpec spec = MixedAges();
        spec.reverseDat = reversed;
        for (auto& area : spec.areas) {
            for (auto& message : area.messages) {
                if (textBytes > 0) message.text = std::string(textBytes, 'm') + message.text;
            }
        }
        std::vector<std::pair<std::string, std::string>> results;
        std::string rawTexts;
        for (const bool hollow : {false, true}) {
            test::DriverFixture f;
            test::WritePacketArchive(spec, f.work / "kestrove.999");
            ASSERT_TRUE(f.choose("kestrove.999", false).accepted);
            if (!hollow) {
                ASSERT_TRUE(WorkAreas(f.program).fillHollow());
            }
            f.inputs = {"30"};
            f.ui.answers = {true};
            const PurgeReport report = f.purge();
            ASSERT_EQ(report.outcome, PurgeRunOutcome::Rebuilt) << f.ui.calls("message: ")[0];
            EXPECT_EQ(report.kept, 100);
            const auto members = test::ReadZip(f.work / "kestrove.999");
            const std::string raw = test::RawMember(f.work / "kestrove.999", "kestrove.dat");
            if (results.empty()) {
                results = members;
                rawTexts = raw;
            } else {
                EXPECT_EQ(members, results);
                EXPECT_EQ(raw, rawTexts);
            }
        }
    }
}

// A purge right after a merge: the texts lie out of the .fti's order. Read front to back from
// the archive or from a whole work2, every kept message keeps its text byte for byte, the
// dropped ones go whole to the archive of the purged mail, and the two packets hold together
// what the packet held.
TEST(PurgeRunHollow, TextsOutOfTheIndexOrderAreKeptAndSavedWhole) {
    test::PacketSpec spec = MixedAges();
    spec.reverseDat = true;
    spec.datGap = 3;
    spec.areas[1].messages[5].text = std::string(70000, 'l') + "\r";  // more than a buffer
    for (const bool hollow : {false, true}) {
        SCOPED_TRACE(hollow ? "texts in the archive" : "whole work2");
        test::DriverFixture f;
        const fs::path destination = f.work / "kestrove.999";
        test::WritePacketArchive(spec, destination);
        const auto before = test::ReadPacketArchive(destination, "kestrove");
        ASSERT_TRUE(f.choose("kestrove.999", false).accepted);
        if (!hollow) {
            ASSERT_TRUE(WorkAreas(f.program).fillHollow());
        }
        f.settings.purge = {false, false, true, ""};
        f.inputs = {"30"};
        f.ui.answers = {true};
        const PurgeReport report = f.purge();
        ASSERT_EQ(report.outcome, PurgeRunOutcome::Rebuilt) << f.ui.calls("message: ")[0];
        EXPECT_EQ(report.kept, 100);
        EXPECT_EQ(report.saved, 20);
        const auto kept = test::ReadPacketArchive(destination, "kestrove");
        const auto saved = test::ReadPacketArchive(report.savedIn, "kestrove");
        std::size_t keptTexts = 0;
        for (const auto& g : kept.groups) {
            for (const auto& m : g.messages) keptTexts += m.text.size();
        }
        EXPECT_EQ(kept.datSize, keptTexts);  // back to back, nothing twice
        auto together = test::MessageImages(kept);
        const auto savedImages = test::MessageImages(saved);
        EXPECT_EQ(savedImages.size(), 20u);
        together.insert(together.end(), savedImages.begin(), savedImages.end());
        std::sort(together.begin(), together.end());
        EXPECT_EQ(together, test::MessageImages(before));
    }
}

// After the count the purge still works (the kept texts' last pieces deflated, the purged
// mail saved into an archive that is unpacked and written again): the gauge's step says how
// far, forward only, in several steps, up to its end before the writing begins.
TEST(PurgeRunFinishing, TheWorkAfterTheCountReportsItsProgress) {
    test::PacketSpec spec = MixedAges();
    for (auto& area : spec.areas) {
        for (auto& message : area.messages) message.text = std::string(60000, 'm') + message.text;
    }
    for (const bool archiveThere : {false, true}) {
        SCOPED_TRACE(archiveThere ? "into an archive there" : "into a new archive");
        test::DriverFixture f;
        test::WritePacketArchive(spec, f.work / "kestrove.999");
        f.settings.purge.saveDropped = true;
        if (archiveThere) {
            fs::create_directories(f.work / "archive");
            test::PacketSpec old = test::PacketOf({test::Area("1", 30, "old")});
            for (auto& m : old.areas[0].messages) m.text = std::string(60000, 'o') + m.text;
            test::WritePacketArchive(old, f.work / "archive" / "kestrove.999");
        }
        ASSERT_TRUE(f.choose("kestrove.999", false).accepted);
        f.inputs = {"30"};
        f.ui.answers = {true};
        f.ui.progressed.clear();
        ASSERT_EQ(f.purge().outcome, PurgeRunOutcome::Rebuilt) << f.ui.calls("message: ")[0];
        std::vector<int> after;
        bool writingSeen = false;
        for (const Progress& p : f.ui.progressed) {
            if (p.step == Step::Writing) writingSeen = true;
            if (p.step != Step::Purging || p.finishing < 0) continue;
            EXPECT_FALSE(writingSeen) << "the work after the count reported after the writing";
            EXPECT_EQ(p.done, p.total);  // every message judged before it
            after.push_back(p.finishing);
        }
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after.front(), 0);
        EXPECT_EQ(after.back(), Progress::kFinishingScale);
        EXPECT_TRUE(std::is_sorted(after.begin(), after.end()));
        // Pieces of the texts and bytes of the archive: not one jump from start to end.
        EXPECT_GE(after.size(), 5u) << ::testing::PrintToString(after);
    }
}

}  // namespace
}  // namespace velmora
