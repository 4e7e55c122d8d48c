// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MergeRun.h"

#include <gtest/gtest.h>

#include "app/DestinationChooser.h"
#include "base/FaultInjector.h"
#include "staging/WorkAreas.h"
#include "support/DriverFixture.h"
#include "support/PacketReader.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

// Drives whole merges over packet archives written to a work folder and checks what comes out: the
// outcome, what the scripted front end was told, asked and shown, the selection label, and the
// bytes on disk. The fixture builds the archives, chooses the destination and keeps a copy of its
// bytes; a test then selects sources, queues answers to the expected question and runs the merge.
// Choosing has to come before merging, because the run works on the staged destination. Cases that
// damage the staging build a fresh driver for each round.
test::PacketSpec Packet(const std::string& id, std::vector<test::AreaSpec> areas) {
    test::PacketSpec spec;
    spec.id = id;
    spec.areas = std::move(areas);
    return spec;
}

// A work directory with the destination kestrove.999 (area 1: 3 messages) chosen and staged,
// sources kestrove.mo1 (area 1: 2, area 2: 5) and kestrove.tu1 (area 3: 4), and a packet of
// another host, kestrove.we1, whose members are named other.*.
class MergeRunTest : public ::testing::Test {
protected:
    // Area 1 is in both the destination and kestrove.mo1, so a merge has to join it, while areas 2
    // and 3 exist only in sources and are added.
    void SetUp() override {
        test::WritePacketArchive(Packet("kestrove", {test::Area("1", 3)}), f.work / "kestrove.999");
        test::WritePacketArchive(Packet("kestrove", {test::Area("1", 2, "x"), test::Area("2", 5)}),
                                 f.work / "kestrove.mo1");
        test::WritePacketArchive(Packet("kestrove", {test::Area("3", 4)}), f.work / "kestrove.tu1");
        test::WritePacketArchive(Packet("other", {test::Area("1", 1)}), f.work / "kestrove.we1");
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on a
        // destination that was not accepted.
        ASSERT_TRUE(f.choose("kestrove.999", false).accepted);
        // Read after choosing, so that a later difference can only come from the run under test.
        destinationBefore = ReadBytes(f.work / "kestrove.999");
        f.ui.log.clear();
    }

    test::DriverFixture f;
    std::string destinationBefore;
};

TEST_F(MergeRunTest, NothingSelectedSaysWhatToDoAndTouchesNothing) {
    struct Case {
        const char* destination;
        Text told;
    };
    // Nothing is selected in either round. With "*" both the destination and the sources are
    // missing, and only the destination is asked for.
    for (const auto& c :
         {Case{"kestrove.999", Text::SelectSources}, Case{"*", Text::SpecifyDestination}}) {
        f.settings.setDestinationPacket(c.destination);
        // Both rounds share one front end, so what the first recorded must go before the second is
        // checked.
        f.ui.notices.clear();
        f.ui.progressed.clear();
        EXPECT_EQ(f.merge().outcome, MergeRunOutcome::NothingMerged);
        EXPECT_EQ(f.ui.told(), (std::vector<test::ScriptedFrontEnd::Told>{{c.told, ""}}));
        EXPECT_TRUE(f.ui.questions.empty());
        // Not a step: nothing was unpacked or written.
        EXPECT_TRUE(f.ui.progressed.empty());
        EXPECT_EQ(ReadBytes(f.work / "kestrove.999"), destinationBefore);
    }
}

TEST_F(MergeRunTest, MergesTheSelectionAndDeletesOnlyTheMergedSources) {
    // Both kinds of refusal are mixed in with two good sources. kestrove.999 is counted as 1/4 and
    // refused, kestrove.mo1 then becomes 1/3, kestrove.tu1 2/3, and kestrove.we1 is refused at
    // 3/3.
    f.select({"kestrove.999", "kestrove.mo1", "kestrove.tu1", "kestrove.we1"});
    f.ui.answers = {true};
    EXPECT_EQ(f.merge().outcome, MergeRunOutcome::RebuiltWithRefusals);

    // A refused source leaves the count: the next is again the first of fewer.
    EXPECT_EQ(f.ui.ordinals(), (std::vector<std::string>{"1/4", "1/3", "2/3", "3/3"}));
    // Refused entries must not leave the progress short of its end.
    EXPECT_EQ(f.ui.lastOf(Step::Merging).done, f.ui.lastOf(Step::Merging).total);
    EXPECT_EQ(f.ui.told(), (std::vector<test::ScriptedFrontEnd::Told>{
                               {Text::SameSourceAndDestination, "kestrove.999"},
                               {Text::SourceInvalid, "kestrove.we1"}}));
    // The sentences the user reads, and the report asked as a question.
    EXPECT_EQ(f.ui.calls("message: "),
              (std::vector<std::string>{"Warning: you have to specify two different files",
                                        "Source file is invalid"}));
    EXPECT_EQ(f.ui.calls("question: "),
              (std::vector<std::string>{"Merge successfully. Now you have 14 messages in the "
                                        "destination packet. Do you wont delete old source(s) "
                                        "packet?"}));
    EXPECT_EQ(f.ui.results, f.ui.calls("question: "));  // the report, asked as such
    ASSERT_EQ(f.ui.questions.size(), 1u);
    EXPECT_EQ(f.ui.questions[0].kind, Question::Kind::DeleteMergedSources);
    // 3 already in the destination, plus 2 and 5 from kestrove.mo1 and 4 from kestrove.tu1; the
    // one message of the refused kestrove.we1 is not counted.
    EXPECT_EQ(f.ui.questions[0].messages, 14);
    EXPECT_TRUE(fs::exists(f.work / "kestrove.999"));
    EXPECT_FALSE(fs::exists(f.work / "kestrove.mo1"));
    EXPECT_FALSE(fs::exists(f.work / "kestrove.tu1"));
    // The yes covers merged sources only: a refused packet stays on disk, and so does the
    // destination although it was selected.
    EXPECT_TRUE(fs::exists(f.work / "kestrove.we1"));

    const auto merged = test::ReadPacketArchive(f.work / "kestrove.999", "kestrove");
    // A fatal check, since the lines below index into the groups. Area 1 is joined into one group;
    // areas 2 and 3 follow.
    ASSERT_EQ(merged.groups.size(), 3u);
    EXPECT_EQ(merged.groups[0].record.totalMessages(), 5);  // source's 2, then destination's 3
    EXPECT_EQ(merged.groups[0].messages[0].record.subject(), "Subject 1/1");
    // The "x" given to area 1 of kestrove.mo1 shows up in its texts, so it proves that the first
    // message is the source's and not the destination's own message 1.
    EXPECT_EQ(merged.groups[0].messages[0].text, "Text of message 1 in area 1 (x).\r");
    EXPECT_EQ(merged.groups[1].record.totalMessages(), 5);
    EXPECT_EQ(merged.groups[2].record.totalMessages(), 4);
    EXPECT_EQ(merged.areas.size(), 3u);
    EXPECT_TRUE(merged.hasNewFiles);
    EXPECT_EQ(f.ui.step, Step::Done);
}

// Texts this short are deflated whole when packed (joining streams pays off on big ones, see
// ArchiveReuse): the packed member holds exactly the texts, and the packing is reported.
TEST_F(MergeRunTest, PackingWritesTheMergedTextsAndReportsProgress) {
    const auto archive = f.work / "kestrove.999";
    f.select({"kestrove.mo1", "kestrove.tu1"});
    f.ui.answers = {false};
    EXPECT_EQ(f.merge().outcome, MergeRunOutcome::Rebuilt);

    const auto merged = test::ReadPacketArchive(archive, "kestrove");
    EXPECT_EQ(merged.groups.size(), 3u);
    EXPECT_GT(f.ui.packProgressReports, 0);
    // Without this the next check would also pass on 0 of 0, with no progress reported at all.
    EXPECT_GT(f.ui.lastPackProgress.second, 0u);
    EXPECT_EQ(f.ui.lastPackProgress.first, f.ui.lastPackProgress.second);
}

TEST_F(MergeRunTest, AnsweringNoKeepsTheSourcesSelected) {
    f.select({"kestrove.mo1", "kestrove.tu1"});
    f.ui.answers = {false};
    EXPECT_EQ(f.merge().outcome, MergeRunOutcome::Rebuilt);
    EXPECT_TRUE(fs::exists(f.work / "kestrove.mo1"));
    EXPECT_TRUE(fs::exists(f.work / "kestrove.tu1"));
    EXPECT_EQ(f.label4(), "( 2 Sel.)");
    // Shows that the merge was written, so the sources were kept because of the answer and not
    // because nothing happened.
    EXPECT_NE(ReadBytes(f.work / "kestrove.999"), destinationBefore);
}

// Refusals alone do not make the outcome Stopped: the run goes through its entries, finds none to
// merge and ends without asking about deletion.
TEST_F(MergeRunTest, EveryEntryRejectedPacksNothing) {
    f.select({"kestrove.999", "kestrove.we1"});
    EXPECT_EQ(f.merge().outcome, MergeRunOutcome::NothingMerged);
    EXPECT_EQ(f.ui.told(), (std::vector<test::ScriptedFrontEnd::Told>{
                               {Text::SameSourceAndDestination, "kestrove.999"},
                               {Text::SourceInvalid, "kestrove.we1"}}));
    EXPECT_TRUE(f.ui.questions.empty());
    EXPECT_EQ(ReadBytes(f.work / "kestrove.999"), destinationBefore);
    // Refused entries lose their selection, unlike merged sources kept by a no, which stay
    // selected.
    EXPECT_EQ(f.label4(), "( 0 Sel.)");
}

// Each case spoils the destination after it was accepted, and the run must stop with one notice,
// leaving the archive and the source as they were.
TEST_F(MergeRunTest, StopsWhereTheDesignStops) {
    struct Case {
        const char* what;
        std::function<void(test::DriverFixture&)> arrange;
        Text told;
        std::string file;
        // The label after the stop: the source stays selected when the user is told to reselect
        // the destination, and is deselected in the other two cases.
        std::string label4;
    };
    const std::vector<Case> cases = {
        {"no destination", [](auto& fx) { fx.settings.setDestinationPacket("*"); },
         Text::SpecifyDestination, "", "( 0 Sel.)"},
        {"destination work area emptied",
         [](auto& fx) {
             fs::remove_all(fx.work2());
             fs::create_directories(fx.work2());
             // No .xti in the archive either, so the area stays empty.
             test::WritePacketArchive(
                 [] {
                     auto p = Packet("kestrove", {test::Area("1", 3)});
                     p.withXti = false;
                     return p;
                 }(),
                 fx.work / "kestrove.999");
         },
         Text::ReselectDestination, "kestrove.999", "( 1 Sel.)"},
        // The archive's reader marks are not taken into it: they alone are no damaged packet.
        {"destination work area removed", [](auto& fx) { fs::remove_all(fx.work2()); },
         Text::ReselectDestination, "kestrove.999", "( 1 Sel.)"},
        {"destination work area damaged",
         [](auto& fx) { fs::remove(WorkAreas::packetFile(fx.work2(), "kestrove", ".fti")); },
         Text::DestinationInvalid, "kestrove.999", "( 0 Sel.)"},
    };
    for (const auto& c : cases) {
        // A driver of its own for each case, because the damage done to one staging would carry
        // over to the next.
        test::DriverFixture fx;
        test::WritePacketArchive(Packet("kestrove", {test::Area("1", 3)}),
                                 fx.work / "kestrove.999");
        test::WritePacketArchive(Packet("kestrove", {test::Area("2", 2)}),
                                 fx.work / "kestrove.mo1");
        ASSERT_TRUE(fx.choose("kestrove.999", false).accepted);
        c.arrange(fx);
        // Read after the case is arranged, since one of them rewrites the archive itself.
        const auto before = ReadBytes(fx.work / "kestrove.999");
        fx.ui.notices.clear();
        // A valid source, so that the stop can only be due to the destination.
        fx.select({"kestrove.mo1"});
        EXPECT_EQ(fx.merge().outcome, MergeRunOutcome::Stopped) << c.what;
        EXPECT_EQ(fx.ui.told(), (std::vector<test::ScriptedFrontEnd::Told>{{c.told, c.file}}))
            << c.what;
        EXPECT_EQ(fx.label4(), c.label4) << c.what;
        EXPECT_EQ(ReadBytes(fx.work / "kestrove.999"), before) << c.what;
        EXPECT_TRUE(fs::exists(fx.work / "kestrove.mo1"));
        // A stopped run must leave neither of these work folders behind.
        EXPECT_FALSE(fs::exists(fx.program / "work1"));
        EXPECT_FALSE(fs::exists(fx.program / "work3"));
    }
}

TEST_F(MergeRunTest, AFailedRebuildReportsNoSuccessAndKeepsEverything) {
    f.select({"kestrove.mo1"});
    // A yes is ready on purpose: if the question were asked after the failure, the source would be
    // deleted and the check on kestrove.mo1 would show it.
    f.ui.answers = {true};
    // The archive's rename is the last of a run: count them in a successful run on a copy.
    const auto renamesOfARun =
        f.countOnACopy(FaultPoint::Rename, "kestrove.999", [](test::DriverFixture& copy) {
            copy.select({"kestrove.mo1"});
            EXPECT_EQ(copy.merge().outcome, MergeRunOutcome::Rebuilt);
        });
    // With a count of zero there would be no rename to fail, and the rest would prove nothing.
    ASSERT_GT(renamesOfARun, 0u);
    // Armed only after the counting run, with its total, so that the earlier renames pass and the
    // last one, which puts the archive in place, fails.
    FaultInjector::arm(FaultPoint::Rename, renamesOfARun);
    EXPECT_EQ(f.merge().outcome, MergeRunOutcome::Stopped);
    // Disarmed before any fatal check, which would leave the test at once and let the fault reach
    // later merges.
    FaultInjector::disarm();
    ASSERT_EQ(f.ui.notices.size(), 1u);
    EXPECT_EQ(f.ui.notices[0].text, Text::PackFailed);
    EXPECT_FALSE(f.ui.notices[0].failure);
    EXPECT_TRUE(f.ui.questions.empty());
    EXPECT_EQ(ReadBytes(f.work / "kestrove.999"), destinationBefore);
    EXPECT_TRUE(fs::exists(f.work / "kestrove.mo1"));
    // The destination work area matches the archive again: a new run merges once, not twice.
    f.ui.questions.clear();
    f.selection.clear();
    f.select({"kestrove.mo1"});
    EXPECT_EQ(f.merge().outcome, MergeRunOutcome::Rebuilt);
    EXPECT_EQ(test::ReadPacketArchive(f.work / "kestrove.999", "kestrove").groups.size(), 2u);
    ASSERT_EQ(f.ui.questions.size(), 1u);
    // 3 + 2 + 5 messages. Had the failed run left its 7 merged messages in the work area, this one
    // would report 17.
    EXPECT_EQ(f.ui.questions[0].messages, 10);
}

TEST_F(MergeRunTest, SpeaksItalian) {
    f.settings.setLanguage("italiano");
    f.select({"kestrove.mo1"});
    EXPECT_EQ(f.merge().outcome, MergeRunOutcome::Rebuilt);
    EXPECT_EQ(f.ui.ordinals(), std::vector<std::string>{"1/1"});
    EXPECT_EQ(f.ui.calls("question: ").front(),
              "L'unione ha avuto buon esito. Sono ora presenti nel pacchetto di destinazione 10 "
              "messaggi. Vuoi cancellare il/i vecchio/i file origine?");
    EXPECT_EQ(f.ui.step, Step::Done);
}

}  // namespace
}  // namespace velmora
