// SPDX-License-Identifier: GPL-3.0-or-later
// A purge that saves what it drops, killed (SIGKILL, in a child process) right before each of
// its renames, removals and closes, then run again as the user would: every message of the
// packets before is once, never twice, in the destination or the archive, and the rerun drops
// from the destination what the purge drops.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "app/MergeRun.h"
#include "app/PurgeRun.h"
#include "app/PurgeSaveRecord.h"
#include "base/FaultInjector.h"
#include "support/DriverFixture.h"
#include "support/PacketBuilder.h"
#include "support/PacketReader.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr std::array<FaultPoint, 3> kSteps = {FaultPoint::Rename, FaultPoint::Remove,
                                              FaultPoint::Close};

const char* Name(FaultPoint point) {
    switch (point) {
        case FaultPoint::Rename:
            return "rename";
        case FaultPoint::Remove:
            return "remove";
        case FaultPoint::Close:
            return "close";
        case FaultPoint::Read:
        case FaultPoint::Write:
            break;
    }
    return "?";
}

// Two areas of 6 messages, the first 3 of each from January 1996 (today is 15 Aug 1996).
test::PacketSpec Destination() {
    test::PacketSpec spec;
    for (const std::string number : {"1", "2"}) {
        auto area = test::Area(number, 6, "d" + number);
        for (std::size_t i = 0; i < 3; ++i) area.messages[i].date = "01 Jan 96  10:00:00";
        spec.areas.push_back(area);
    }
    return spec;
}

// Mail an earlier purge saved: other texts, older still.
test::PacketSpec Archive() {
    test::PacketSpec spec;
    auto area = test::Area("1", 2, "archived");
    for (auto& m : area.messages) m.date = "01 Dec 95  10:00:00";
    spec.areas.push_back(area);
    return spec;
}

std::vector<std::string> Images(const fs::path& archive) {
    if (!fs::exists(archive)) return {};
    return test::MessageImages(test::ReadPacketArchive(archive, "kestrove"));
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    return a;
}

struct SavingScene {
    explicit SavingScene(bool archiveThere) {
        test::WritePacketArchive(Destination(), destination());
        if (archiveThere) {
            fs::create_directories(archive().parent_path());
            test::WritePacketArchive(Archive(), archive());
        }
        EXPECT_TRUE(f.choose("kestrove.999", false).accepted);
        f.settings.purge = PurgeChoices{false, false, true, ""};
        all = Joined(Images(destination()), Images(archive()));
    }
    fs::path destination() const { return f.work / "kestrove.999"; }
    fs::path archive() const { return f.work / "archive" / "kestrove.999"; }
    bool purge() {
        f.ui.log.clear();
        f.inputs = {"30"};
        f.ui.answers = {true};
        return f.purge().outcome == PurgeRunOutcome::Rebuilt;
    }

    test::DriverFixture f;
    std::vector<std::string> all;  // every message of both packets before
};

// Runs the purge in a child that dies right before the nth step of the kind; true when it died
// there (false: the run ended first).
bool KilledAt(SavingScene& scene, FaultPoint point, std::uint64_t n) {
    const pid_t child = ::fork();
    if (child == 0) {
        FaultInjector::armKill(point, n);
        scene.purge();
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST(KilledSavingPurge, TheSamePurgeAgainFinishesOrUndoesItAndSavesNothingTwice) {
    for (const bool archiveThere : {false, true}) {
        SCOPED_TRACE(archiveThere ? "into an archive" : "a new archive");
        std::array<std::uint64_t, kSteps.size()> counts{};
        std::vector<std::string> kept;  // the destination's messages after a whole run
        {
            SavingScene clean(archiveThere);
            FaultInjector::disarm();
            ASSERT_TRUE(clean.purge());
            for (std::size_t p = 0; p < kSteps.size(); ++p) {
                counts[p] = FaultInjector::count(kSteps[p]);
            }
            kept = Images(clean.destination());
            ASSERT_EQ(kept.size(), 6u);
        }
        int kills = 0;
        for (std::size_t p = 0; p < kSteps.size(); ++p) {
            for (std::uint64_t n = 1; n <= counts[p]; ++n) {
                SCOPED_TRACE(std::string("killed before ") + Name(kSteps[p]) + " " +
                             std::to_string(n) + " of " + std::to_string(counts[p]));
                SavingScene scene(archiveThere);
                kills += KilledAt(scene, kSteps[p], n) ? 1 : 0;
                const auto destinationThen = Images(scene.destination());
                const auto archiveThen = Images(scene.archive());
                // After the kill alone nothing is lost (it may be in both, the rerun mends it).
                const auto held = Joined(destinationThen, archiveThen);
                EXPECT_TRUE(
                    std::includes(held.begin(), held.end(), scene.all.begin(), scene.all.end()));

                const bool rebuilt = scene.purge();
                std::string told;
                for (const auto& line : scene.f.ui.log) told += "\n  " + line;
                EXPECT_TRUE(rebuilt) << told;
                EXPECT_EQ(Images(scene.destination()), kept);
                EXPECT_EQ(Joined(Images(scene.destination()), Images(scene.archive())), scene.all);
                EXPECT_FALSE(fs::exists(PurgeSaveRecord::PathFor(scene.archive())));
                EXPECT_FALSE(fs::exists(PurgeSaveRecord::KeptPathFor(scene.archive())));
                EXPECT_FALSE(fs::exists(PurgeSaveRecord::DroppedPathFor(scene.archive())));
            }
        }
        // Most steps are reached before the run ends.
        EXPECT_GT(kills, 0);
    }
}

// The destination under a second name (a hard link) is no archive: the dropped mail would be
// saved into the packet it is dropped from.
TEST(KilledSavingPurge, AHardLinkToTheDestinationIsRefusedAsTheArchive) {
    SavingScene scene(false);
    fs::create_directories(scene.archive().parent_path());
    fs::create_hard_link(scene.destination(), scene.archive());
    const auto before = Images(scene.destination());
    scene.f.ui.notices.clear();
    EXPECT_FALSE(scene.purge());
    ASSERT_EQ(scene.f.ui.notices.size(), 1u);
    EXPECT_EQ(scene.f.ui.notices[0].text, Text::ArchiveMisnamed);
    EXPECT_EQ(Images(scene.destination()), before);
    EXPECT_EQ(fs::hard_link_count(scene.destination()), 2u);
}

// Killed right before each rename, then another run rebuilds the destination before the purge
// is run again (a merge of a newer packet, as a user would): the record then no longer finds
// the destination it left, and the mail itself tells whether the dropped messages are still in
// it. Every message once, the merged ones too.
TEST(KilledSavingPurge, AMergeBeforeTheRerunDoesNotMakeTheDroppedMailTwice) {
    for (const bool archiveThere : {false, true}) {
        SCOPED_TRACE(archiveThere ? "into an archive" : "a new archive");
        std::uint64_t renames = 0;
        {
            SavingScene clean(archiveThere);
            FaultInjector::disarm();
            ASSERT_TRUE(clean.purge());
            renames = FaultInjector::count(FaultPoint::Rename);
        }
        for (std::uint64_t n = 1; n <= renames; ++n) {
            SCOPED_TRACE("killed before rename " + std::to_string(n) + " of " +
                         std::to_string(renames));
            SavingScene scene(archiveThere);
            const fs::path source = scene.f.work / "kestrove.mo1";
            test::WritePacketArchive(test::PacketOf({test::Area("7", 2, "newer")}), source);
            const auto merged = Images(source);
            KilledAt(scene, FaultPoint::Rename, n);
            FaultInjector::disarm();
            scene.f.select({"kestrove.mo1"});
            scene.f.ui.answers = {false};  // the source is not deleted
            const auto mergeOutcome = scene.f.merge().outcome;
            // What the run told, to see why should the merge stop.
            EXPECT_EQ(mergeOutcome, MergeRunOutcome::Rebuilt)
                << ::testing::PrintToString(scene.f.ui.calls(""));

            EXPECT_TRUE(scene.purge());
            EXPECT_EQ(Joined(Images(scene.destination()), Images(scene.archive())),
                      Joined(scene.all, merged));
            EXPECT_FALSE(fs::exists(PurgeSaveRecord::PathFor(scene.archive())));
            EXPECT_FALSE(fs::exists(PurgeSaveRecord::DroppedPathFor(scene.archive())));
        }
    }
}

}  // namespace
}  // namespace velmora
