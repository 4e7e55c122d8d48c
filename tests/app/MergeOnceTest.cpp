// SPDX-License-Identifier: GPL-3.0-or-later
// Mail is merged once: a source already in the destination is passed over, a source that
// cannot be deleted is told, a stop after the rebuild does not undo the run's end, and a
// source that changes while it is read is not merged.

#include <gtest/gtest.h>
#include <algorithm>

#include <csignal>
#include <functional>

#include "app/DestinationChooser.h"
#include "app/MergeRun.h"
#include "zip/HollowFiles.h"
#include "base/FaultInjector.h"
#include "base/Interruption.h"
#include "support/DriverFixture.h"
#include "support/PacketReader.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

test::PacketSpec Packet(std::vector<test::AreaSpec> areas) {
    test::PacketSpec spec = test::PacketOf(std::move(areas));
    spec.newFiles = std::vector<std::string>{"FILE.ZIP  a file"};
    return spec;
}

constexpr const char* kPassedOver =
    "Every message of the source packet kestrove.mo1 is already in the destination packet: it "
    "is not merged again.";

// kestrove.999 (area 1: 3 messages) staged; kestrove.mo1 brings area 1: 2 and area 2: 5.
// The notice of a source merged before, about kestrove.mo1.
std::vector<test::ScriptedFrontEnd::Told> PassedOver() {
    std::vector<test::ScriptedFrontEnd::Told> told(1, {Text::SourceAlreadyMergedBefore, {}});
    told[0].file = "kestrove.mo1";
    return told;
}

class MergeOnceTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::WritePacketArchive(Packet({test::Area("1", 3)}), archive());
        test::WritePacketArchive(Packet({test::Area("1", 2, "x"), test::Area("2", 5)}), source());
        ASSERT_TRUE(f.choose("kestrove.999", false).accepted);
        f.ui.log.clear();
    }
    void TearDown() override {
        FaultInjector::disarm();
        Interruption::reset();
    }

    fs::path archive() const { return f.work / "kestrove.999"; }
    fs::path source() const { return f.work / "kestrove.mo1"; }
    std::vector<std::string> messages() const {
        return test::DescribeAll(test::ReadPacketArchive(archive(), "kestrove"));
    }
    MergeRunOutcome merge(bool deleteSources) {
        f.ui.log.clear();
        f.ui.notices.clear();
        f.ui.questions.clear();
        f.ui.results.clear();
        f.selection.clear();
        f.select({"kestrove.mo1"});
        f.ui.answers = {deleteSources};
        last = f.merge();
        return last.outcome;
    }

    test::DriverFixture f;
    MergeReport last;  // of the last merge()
};

TEST_F(MergeOnceTest, TheSameSourceChosenAgainIsPassedOverAndCanBeDeleted) {
    ASSERT_EQ(merge(false), MergeRunOutcome::Rebuilt);
    const auto once = messages();
    ASSERT_EQ(once.size(), 10u);
    const auto archiveOnce = ReadBytes(archive());

    EXPECT_EQ(merge(true), MergeRunOutcome::Rebuilt);
    EXPECT_EQ(f.ui.calls("message: "), (std::vector<std::string>{kPassedOver}));
    EXPECT_EQ(f.ui.told(), PassedOver());
    ASSERT_EQ(f.ui.questions.size(), 1u);
    EXPECT_EQ(f.ui.questions[0].kind, Question::Kind::DeleteMergedSources);
    EXPECT_EQ(f.ui.questions[0].messages, 10);
    EXPECT_EQ(ReadBytes(archive()), archiveOnce);  // nothing to write
    EXPECT_FALSE(fs::exists(source()));            // counted as merged for the deletion
}

// The run was killed between putting the archive in place and deleting the source: the
// next run with the same source adds nothing.
TEST_F(MergeOnceTest, ASourceLeftByARunThatStoppedAfterTheRebuildAddsNothing) {
    f.select({"kestrove.mo1"});
    f.ui.answers = {true};
    f.ui.onResult = [this] { fs::copy_file(source(), f.root.path() / "kept.mo1"); };
    ASSERT_EQ(f.merge().outcome, MergeRunOutcome::Rebuilt);
    fs::copy_file(f.root.path() / "kept.mo1", source());  // as if never deleted
    const auto once = messages();
    f.ui.onResult = nullptr;

    EXPECT_EQ(merge(false), MergeRunOutcome::Rebuilt);
    EXPECT_EQ(f.ui.told(), PassedOver());
    EXPECT_EQ(messages(), once);
}

// The rebuild failed with the archive gone: work2 holds the merged packet, and is all there
// is of it. Merging the same source again writes it out without adding the source twice.
TEST_F(MergeOnceTest, AfterAFailedRebuildWithTheArchiveGoneTheSourceIsNotAddedAgain) {
    f.ui.onPackProgress = [this] {
        const auto packet = archive();
        f.ui.onPackProgress = nullptr;  // this function is gone from here on
        fs::remove(packet);
    };
    f.select({"kestrove.mo1"});
    ASSERT_EQ(f.merge().outcome, MergeRunOutcome::Stopped);
    ASSERT_FALSE(fs::exists(archive()));

    EXPECT_EQ(merge(false), MergeRunOutcome::Rebuilt);
    EXPECT_EQ(f.ui.told(), PassedOver());
    EXPECT_EQ(messages().size(), 10u);
}

// Merged in this run, or passed over as merged before: a source that cannot be deleted is
// named, reported as such and counts as refused (velmora-cli exits 3), never taken as done.
TEST_F(MergeOnceTest, ASourceThatCannotBeDeletedIsNamedAndCountsAsRefused) {
    const auto expectNotDeleted = [this](const MergeReport& report,
                                         MergeSourceReport::Outcome outcome) {
        EXPECT_EQ(report.outcome, MergeRunOutcome::RebuiltWithRefusals);
        ASSERT_EQ(report.sources.size(), 1u);
        EXPECT_EQ(report.sources[0].outcome, outcome);
        EXPECT_EQ(report.sources[0].deletion, MergeSourceReport::Deletion::Failed);
        EXPECT_TRUE(report.sources[0].deletionFailure.ioFailure());
        EXPECT_TRUE(report.sourcesDeleted);
        ASSERT_FALSE(f.ui.notices.empty());
        EXPECT_EQ(f.ui.notices.back().text, Text::SourceNotDeletedBefore);
        EXPECT_EQ(f.ui.notices.back().file, "kestrove.mo1");
        EXPECT_EQ(f.ui.calls("message: ").back(),
                  "Could not delete the source packet kestrove.mo1: Permission denied. The file "
                  "stays where it is; the messages merged are in the destination packet.");
        EXPECT_TRUE(fs::exists(source()));
        EXPECT_EQ(messages().size(), 10u);
    };
    FaultInjector::arm(FaultPoint::Remove, 1);
    ASSERT_EQ(merge(true), MergeRunOutcome::RebuiltWithRefusals);
    expectNotDeleted(last, MergeSourceReport::Outcome::Merged);
    EXPECT_EQ(f.ui.notices.size(), 1u);

    FaultInjector::arm(FaultPoint::Remove, 1);
    ASSERT_EQ(merge(true), MergeRunOutcome::RebuiltWithRefusals);
    expectNotDeleted(last, MergeSourceReport::Outcome::AlreadyMerged);
    EXPECT_EQ(f.ui.notices.front().text, Text::SourceAlreadyMergedBefore);
}

TEST_F(MergeOnceTest, AHardLinkedSourceIsMergedOnceAndItsOtherNamesAreTold) {
    fs::create_hard_link(source(), f.work / "kestrove.mo2");
    f.selection.clear();
    f.select({"kestrove.mo1", "kestrove.mo2"});
    f.ui.answers = {true};
    EXPECT_EQ(f.merge().outcome, MergeRunOutcome::Rebuilt);
    EXPECT_EQ(messages().size(), 10u);
    ASSERT_FALSE(f.ui.notices.empty());
    EXPECT_EQ(f.ui.notices.back().text, Text::SourceOtherNamesBefore);
    EXPECT_EQ(f.ui.notices.back().file, "kestrove.mo1");
    EXPECT_EQ(f.ui.notices.back().extra, "kestrove.mo2");
}

// A stop signal once the archive is in place: the run deletes the sources, reports, and is
// not taken as stopped (the command line ends with the status of what it did).
TEST_F(MergeOnceTest, AStopSignalAfterTheRebuildLetsTheRunFinish) {
    f.select({"kestrove.mo1"});
    f.ui.answers = {true};
    f.ui.onResult = [] { Interruption::request(SIGTERM); };
    EXPECT_EQ(f.merge().outcome, MergeRunOutcome::Rebuilt);
    EXPECT_FALSE(fs::exists(source()));
    EXPECT_EQ(f.ui.step, Step::Done);
    EXPECT_EQ(Interruption::signal(), 0);
    // Later stops are heeded again.
    Interruption::request(SIGTERM);
    EXPECT_TRUE(Interruption::requested());
}

// Another program rewrites the source while it is unpacked: nothing of it is merged.
TEST_F(MergeOnceTest, ASourceRewrittenWhileItIsReadIsRefused) {
    for (const std::string language : {"Inglese", "Italiano"}) {
        test::DriverFixture fx(language);
        test::WritePacketArchive(Packet({test::Area("1", 3)}), fx.work / "kestrove.999");
        auto first = Packet({test::Area("2", 4)});
        first.bulletins = {{"bulletin.1", "Old news"}};
        test::WritePacketArchive(first, fx.work / "kestrove.mo1");
        auto second = Packet({test::Area("2", 6, "n")});
        second.bulletins = {{"bulletin.1", "New news"}};
        test::WritePacketArchive(second, fx.root.path() / "rewritten.mo1");
        ASSERT_TRUE(fx.choose("kestrove.999", false).accepted);
        const auto before = ReadBytes(fx.work / "kestrove.999");
        fx.ui.log.clear();
        fx.ui.onYield = [&fx] {
            if (fx.ui.step != Step::Unpacking) return;
            const fs::path root = fx.root.path();
            const fs::path source = fx.work / "kestrove.mo1";
            fx.ui.onYield = nullptr;  // this function is gone from here on
            fs::copy_file(root / "rewritten.mo1", root / "incoming");
            fs::rename(root / "incoming", source);
        };
        fx.select({"kestrove.mo1"});
        EXPECT_EQ(fx.merge().outcome, MergeRunOutcome::NothingMerged) << language;
        EXPECT_EQ(fx.ui.calls("message: "),
                  (std::vector<std::string>{
                      language == "Italiano"
                          ? "Il pacchetto sorgente e' stato modificato da un altro programma "
                            "mentre veniva letto: non e' stato unito nulla di esso."
                          : "The source packet was changed by another program while it was "
                            "read: nothing of it was merged."}))
            << language;
        EXPECT_EQ(ReadBytes(fx.work / "kestrove.999"), before) << language;
        EXPECT_TRUE(fs::exists(fx.work / "kestrove.mo1")) << language;
    }
}

}  // namespace
}  // namespace velmora
