// SPDX-License-Identifier: GPL-3.0-or-later
// A merged source whose deletion was agreed to is held until a later run on its destination
// has shown its mail kept: one whose mail went from the packet (a backup put back, a reader's
// repack) is merged again by that run, and only a run that finds it all there deletes it.

#include "staging/HeldSources.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/MergeRun.h"
#include "app/PacketLock.h"
#include "app/ProgramFolder.h"
#include "app/PurgeRun.h"
#include "support/DriverFixture.h"
#include "support/PacketReader.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

struct Scene {
    Scene() {
        test::WritePacketArchive(test::PacketOf({test::Area("1", 3)}), archive());
        test::WritePacketArchive(test::PacketOf({test::Area("2", 4, "s")}), source());
        test::WritePacketArchive(test::PacketOf({test::Area("3", 2, "t")}),
                                 f.work / "kestrove.mo2");
        EXPECT_TRUE(f.choose("kestrove.999", false).accepted);
        backup = ReadBytes(archive());
    }
    fs::path archive() const { return f.work / "kestrove.999"; }
    fs::path source() const { return f.work / "kestrove.mo1"; }
    HeldSources held() const {
        return HeldSources(ProgramFolder::HeldFolder(f.program), archive());
    }
    std::size_t messagesIn(const std::string& area) const {
        const auto packet = test::ReadPacketArchive(archive(), "kestrove");
        for (const auto& group : packet.groups) {
            const auto number = group.record.areaNumber();
            if (number.substr(0, number.find('\0')) == area) return group.messages.size();
        }
        return 0;
    }
    void clearLog() {
        f.ui.log.clear();
        f.ui.notices.clear();
        f.ui.answers.clear();
        f.selection.clear();
    }

    test::DriverFixture f;
    std::string backup;  // the destination before the merge
};

// The runs that look at the held sources first.
struct NextRun {
    const char* what;
    std::function<void(Scene&)> run;
};
const std::vector<NextRun> kNextRuns = {
    {"a merge of another source",
     [](Scene& s) {
         s.f.select({"kestrove.mo2"});
         s.f.ui.answers = {false};
         EXPECT_EQ(s.f.merge().outcome, MergeRunOutcome::Rebuilt);
     }},
    {"a merge of nothing", [](Scene& s) { s.f.merge(); }},
    {"a purge that drops nothing",
     [](Scene& s) {
         s.f.inputs = {"30"};  // the mail is ten days old
         s.f.ui.answers = {true};
         s.f.purge();
     }},
};

TEST(HeldSources, AMergedSourceIsHeldAndReleasedOnceTheNextRunFindsItsMail) {
    for (const auto& next : kNextRuns) {
        Scene s;
        s.f.select({"kestrove.mo1"});
        s.f.ui.answers = {true};
        const MergeReport report = s.f.merge();
        ASSERT_EQ(report.outcome, MergeRunOutcome::Rebuilt) << next.what;
        EXPECT_TRUE(report.sourcesDeleted) << next.what;
        EXPECT_FALSE(fs::exists(s.source())) << next.what;
        const auto held = s.held().list();
        ASSERT_EQ(held.size(), 1u) << next.what;
        EXPECT_EQ(held[0].from, s.source()) << next.what;
        EXPECT_EQ(held[0].destination, s.archive()) << next.what;
        EXPECT_TRUE(fs::exists(held[0].file)) << next.what;

        s.clearLog();
        next.run(s);
        EXPECT_TRUE(s.held().list().empty()) << next.what;
        EXPECT_FALSE(fs::exists(held[0].file)) << next.what;
        EXPECT_FALSE(fs::exists(s.held().folder())) << next.what;
        EXPECT_TRUE(s.f.ui.calls("message: The source packet").empty()) << next.what;
        EXPECT_EQ(s.messagesIn("2"), 4u) << next.what;
    }
}

TEST(HeldSources, ASourceWhoseMailVanishedIsMergedAgainAndOnlyThenDeleted) {
    for (const auto& next : kNextRuns) {
        Scene s;
        s.f.select({"kestrove.mo1"});
        s.f.ui.answers = {true};
        ASSERT_EQ(s.f.merge().outcome, MergeRunOutcome::Rebuilt) << next.what;
        // A backup of the packet put back: the merged mail is gone from it.
        test::WriteBytes(s.archive(), s.backup);
        ASSERT_EQ(s.messagesIn("2"), 0u) << next.what;

        s.clearLog();
        next.run(s);
        EXPECT_EQ(s.messagesIn("2"), 4u) << next.what;
        EXPECT_EQ(s.messagesIn("1"), 3u) << next.what;
        ASSERT_FALSE(s.f.ui.notices.empty()) << next.what;
        EXPECT_EQ(s.f.ui.notices.front().text, Text::HeldSourceMergedAgainBefore) << next.what;
        EXPECT_EQ(s.f.ui.notices.front().file, "kestrove.mo1") << next.what;
        EXPECT_EQ(s.f.ui.calls("message: ").front(),
                  "The source packet kestrove.mo1 had been merged into this packet, but its mail "
                  "is no longer there (a reader put the packet back as it was, or a backup of it "
                  "was restored): it was merged again.")
            << next.what;
        // Still held: only a run that finds its mail there lets it go.
        ASSERT_EQ(s.held().list().size(), 1u) << next.what;

        s.clearLog();
        s.f.merge();
        EXPECT_TRUE(s.held().list().empty()) << next.what;
        EXPECT_EQ(s.messagesIn("2"), 4u) << next.what;
    }
}

TEST(HeldSources, AHeldSourceWaitsTheDaysSetBeforeItIsReleased) {
    Scene s;
    s.f.select({"kestrove.mo1"});
    s.f.ui.answers = {true};
    ASSERT_EQ(s.f.merge().outcome, MergeRunOutcome::Rebuilt);
    MergeRequest request = s.f.mergeRequest();
    request.heldDays = 1;
    RunMerge(request, s.f.ui);
    EXPECT_EQ(s.held().list().size(), 1u);
    request.heldDays = 0;
    RunMerge(request, s.f.ui);
    EXPECT_TRUE(s.held().list().empty());
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST(HeldSources, ADestinationInUseIsToldOnceThoughSourcesAreHeldForIt) {
    Scene s;
    s.f.select({"kestrove.mo1"});
    s.f.ui.answers = {true};
    ASSERT_EQ(s.f.merge().outcome, MergeRunOutcome::Rebuilt);
    s.clearLog();
    // Another run holds the destination: the look at its held sources stops on it, and the
    // merge asked for says nothing more.
    int held[2] = {-1, -1};
    int done[2] = {-1, -1};
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        const auto lock = TryLockPacket(s.archive());
        char byte = lock ? 1 : 0;
        [[maybe_unused]] const auto told = ::write(held[1], &byte, 1);
        ::close(done[1]);
        [[maybe_unused]] const auto got = ::read(done[0], &byte, 1);
        ::_exit(0);
    }
    ::close(done[0]);
    char locked = 0;
    ASSERT_EQ(::read(held[0], &locked, 1), 1);
    ASSERT_EQ(locked, 1);
    s.f.select({"kestrove.mo2"});
    EXPECT_EQ(s.f.merge().outcome, MergeRunOutcome::Stopped);
    ::close(done[1]);
    ::waitpid(other, nullptr, 0);
    EXPECT_EQ(s.f.ui.told(),
              (std::vector<test::ScriptedFrontEnd::Told>{{Text::PacketBusy, "kestrove.999"}}));
    EXPECT_EQ(s.held().list().size(), 1u);
    EXPECT_TRUE(fs::exists(s.f.work / "kestrove.mo2"));
}

}  // namespace
}  // namespace velmora
