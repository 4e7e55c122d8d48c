// SPDX-License-Identifier: GPL-3.0-or-later
// work2 is trusted only while it matches the destination archive: a run that died half way
// and an archive changed since the staging both make the next operation stage it afresh,
// and a staging that cannot be done never takes away what work2 holds.

#include "staging/DestinationStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "app/MergeRun.h"
#include "app/PurgeRun.h"
#include "base/FaultInjector.h"
#include "base/FolderFiles.h"
#include "packet/PacketCheck.h"
#include "support/DriverFixture.h"
#include "support/PacketReader.h"
#include "zip/HollowFiles.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

// Messages of the packet, area by area ("1:3 2:2").
std::string Areas(const test::LogicalPacket& packet) {
    std::string text;
    for (const auto& group : packet.groups) {
        const std::string area(group.record.areaNumber());
        text += (text.empty() ? "" : " ") + area.substr(0, area.find('\0')) + ":" +
                std::to_string(group.messages.size());
    }
    return text;
}

std::string Areas(const fs::path& archive) {
    return Areas(test::ReadPacketArchive(archive, "kestrove"));
}

// kestrove.999 (area 1: 3 messages, chosen and staged), kestrove.mo1 (area 2: 2) and
// kestrove.tu1 (area 3: 4).
struct Scene {
    Scene() {
        test::WritePacketArchive(test::PacketOf({test::Area("1", 3)}), f.work / "kestrove.999");
        test::WritePacketArchive(test::PacketOf({test::Area("2", 2)}), f.work / "kestrove.mo1");
        test::WritePacketArchive(test::PacketOf({test::Area("3", 4)}), f.work / "kestrove.tu1");
        EXPECT_TRUE(f.choose("kestrove.999", false).accepted);
        f.ui.log.clear();
    }

    bool merge(const std::string& source) {
        f.selection.clear();
        f.select({source});
        return f.merge().outcome == MergeRunOutcome::Rebuilt;
    }

    test::DriverFixture f;
    WorkAreas areas{f.program};
    DestinationStage stage{areas};
};

TEST(DestinationStage, AStaleWork2IsStagedAfresh) {
    struct Case {
        const char* what;
        std::function<void(Scene&)> meanwhile;
        std::string expected;  // after merging kestrove.mo1
    };
    const Case cases[] = {
        {"a run died after its first pass reached work2",
         [](Scene& s) {
             s.stage.markChanging();
             // work2 as a merge of kestrove.tu1 left it before it could pack.
             ASSERT_TRUE(s.areas.unpack(s.f.work / "kestrove.tu1", s.f.work2(), "*.*"));
         },
         "1:3 2:2"},
        {"a run died between the renames that put its results in work2",
         [](Scene& s) {
             s.stage.markChanging();
             fs::resize_file(WorkAreas::packetFile(s.f.work2(), "kestrove", ".fti"), 0);
         },
         "1:3 2:2"},
        {"another run rebuilt the archive meanwhile",
         [](Scene& s) {
             test::WritePacketArchive(test::PacketOf({test::Area("1", 3), test::Area("3", 4)}),
                                      s.f.work / "kestrove.999");
         },
         "1:3 2:2 3:4"},
        {"nothing happened", [](Scene&) {}, "1:3 2:2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        c.meanwhile(s);
        EXPECT_TRUE(s.merge("kestrove.mo1"));
        EXPECT_EQ(Areas(s.f.work / "kestrove.999"), c.expected);
        // And the purge likewise.
        Scene p;
        c.meanwhile(p);
        p.f.inputs = {"1000"};
        p.f.ui.answers = {true};
        EXPECT_EQ(p.f.purge().outcome, PurgeRunOutcome::Rebuilt);
        EXPECT_EQ(Areas(p.f.work / "kestrove.999"),
                  std::string(c.what).find("another run") == 0 ? "1:3 3:4" : "1:3");
    }
}

// The texts of work2 stay in the archive until read. Another program's packet put in the
// archive's place, or the archive rewritten in place, between the choice and the run: the run
// takes the texts of the packet there now, each message once, whether the record of the
// staging still matches the archive or not.
TEST(DestinationStage, TextsLeftInAnArchiveRewrittenMeanwhileAreTakenFromTheNewOne) {
    const auto other = test::PacketOf({test::Area("1", 3, "o"), test::Area("3", 1, "o")});
    struct Case {
        const char* what;
        std::function<void(Scene&)> meanwhile;
    };
    const Case cases[] = {
        {"renamed into its place",
         [&](Scene& s) {
             test::WritePacketArchive(other, s.f.root.path() / "other.999");
             fs::rename(s.f.root.path() / "other.999", s.f.work / "kestrove.999");
         }},
        {"rewritten in place",
         [&](Scene& s) {
             test::WritePacketArchive(other, s.f.root.path() / "other.999");
             std::ofstream(s.f.work / "kestrove.999", std::ios::binary | std::ios::trunc)
                 << ReadBytes(s.f.root.path() / "other.999");
         }},
        {"rewritten in place, and its stamp the one recorded",
         [&](Scene& s) {
             test::WritePacketArchive(other, s.f.root.path() / "other.999");
             std::ofstream(s.f.work / "kestrove.999", std::ios::binary | std::ios::trunc)
                 << ReadBytes(s.f.root.path() / "other.999");
             s.stage.recordInStepWith(s.f.work / "kestrove.999");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        ASSERT_TRUE(HollowFiles::Find(s.f.work2(), "kestrove.dat"));
        c.meanwhile(s);
        EXPECT_TRUE(s.merge("kestrove.mo1"));
        // What the other packet holds, then the source, each message once.
        test::WritePacketArchive(other, s.f.root.path() / "expected.999");
        auto expected = test::DescribeAll(
            test::ReadPacketArchive(s.f.root.path() / "expected.999", "kestrove"));
        const auto source =
            test::DescribeAll(test::ReadPacketArchive(s.f.work / "kestrove.mo1", "kestrove"));
        expected.insert(expected.end(), source.begin(), source.end());
        auto merged =
            test::DescribeAll(test::ReadPacketArchive(s.f.work / "kestrove.999", "kestrove"));
        std::sort(expected.begin(), expected.end());
        std::sort(merged.begin(), merged.end());
        EXPECT_EQ(merged, expected);
        EXPECT_TRUE(CheckPacket(s.f.work2(), "kestrove").sound());
    }
}

TEST(DestinationStage, AStagingThatFailsLeavesWork2AsItWas) {
    Scene s;
    const auto before = test::ReadBytes(WorkAreas::packetFile(s.f.work2(), "kestrove", ".dat"));
    const auto files = ListAreaFiles(s.f.work2());
    test::WriteBytes(s.f.work / "broken.999", "no archive at all");
    EXPECT_EQ(s.stage.stage(s.f.work / "broken.999"), DestinationStage::Outcome::NotAPacket);
    FaultInjector::arm(FaultPoint::Write, 2);
    EXPECT_EQ(s.stage.stage(s.f.work / "kestrove.tu1"), DestinationStage::Outcome::IoFailed);
    FaultInjector::disarm();
    EXPECT_EQ(ListAreaFiles(s.f.work2()), files);
    EXPECT_EQ(test::ReadBytes(WorkAreas::packetFile(s.f.work2(), "kestrove", ".dat")), before);
    // No staging folder is left behind.
    for (const auto& e : fs::directory_iterator(s.f.program)) {
        EXPECT_EQ(e.path().filename().string().rfind(".velmora-", 0), std::string::npos)
            << e.path();
    }
}

// Once a run has unpacked the texts, work2 is all there is of the packet when the archive is
// gone: a pack that fails keeps it, and the next run packs it.
TEST(DestinationStage, TheArchiveGoneAndAFailedPackKeepWork2) {
    Scene s;
    const auto renamesOfARun =
        s.f.countOnACopy(FaultPoint::Rename, "kestrove.999", [](test::DriverFixture& copy) {
            ASSERT_TRUE(WorkAreas(copy.program).fillHollow());
            fs::remove(copy.work / "kestrove.999");
            copy.selection.clear();
            copy.select({"kestrove.mo1"});
            EXPECT_EQ(copy.merge().outcome, MergeRunOutcome::Rebuilt);
        });
    ASSERT_GT(renamesOfARun, 0u);
    ASSERT_TRUE(s.areas.fillHollow());
    fs::remove(s.f.work / "kestrove.999");
    FaultInjector::arm(FaultPoint::Rename, renamesOfARun);  // the new archive's
    EXPECT_FALSE(s.merge("kestrove.mo1"));
    FaultInjector::disarm();
    EXPECT_EQ(
        s.f.ui.calls("message: "),
        (std::vector<std::string>{
            "Could not write the destination file: the previous packet was left unchanged."}));
    EXPECT_FALSE(fs::exists(s.f.work / "kestrove.999"));
    EXPECT_TRUE(fs::exists(s.f.work / "kestrove.mo1"));
    EXPECT_EQ(Areas(test::ReadPacketFolder(s.f.work2(), "kestrove")), "1:3 2:2");

    s.f.ui.log.clear();
    EXPECT_TRUE(s.merge("kestrove.tu1"));
    EXPECT_EQ(Areas(s.f.work / "kestrove.999"), "1:3 2:2 3:4");
    EXPECT_EQ(Areas(test::ReadPacketFolder(s.f.work2(), "kestrove")), "1:3 2:2 3:4");
}

// Texts still left in the archive went with it: a merge and a purge refuse the destination,
// write no packet and keep the source; choosing the packet again makes work2 whole.
TEST(DestinationStage, TheArchiveGoneWithTheTextsLeftInItIsRefused) {
    const std::vector<std::pair<const char*, std::function<bool(test::DriverFixture&)>>> runs = {
        {"merge",
         [](test::DriverFixture& f) {
             f.select({"kestrove.mo1"});
             return f.merge().outcome == MergeRunOutcome::Stopped;
         }},
        {"purge", [](test::DriverFixture& f) {
             f.inputs = {"30"};
             f.ui.answers = {true};
             return f.purge().outcome == PurgeRunOutcome::Stopped;
         }}};
    for (const auto& [what, stopped] : runs) {
        SCOPED_TRACE(what);
        Scene s;
        const std::string packet = ReadBytes(s.f.work / "kestrove.999");
        fs::remove(s.f.work / "kestrove.999");
        EXPECT_TRUE(stopped(s.f));
        EXPECT_EQ(s.f.ui.told(), (std::vector<test::ScriptedFrontEnd::Told>{
                                     {Text::DestinationInvalid, "kestrove.999"}}));
        EXPECT_FALSE(fs::exists(s.f.work / "kestrove.999"));
        EXPECT_TRUE(fs::exists(s.f.work / "kestrove.mo1"));

        test::WriteBytes(s.f.work / "kestrove.999", packet);
        ASSERT_TRUE(s.f.choose("kestrove.999", false).accepted);
        s.f.ui.log.clear();
        s.f.ui.notices.clear();
        EXPECT_TRUE(s.merge("kestrove.mo1"));
        EXPECT_EQ(Areas(s.f.work / "kestrove.999"), "1:3 2:2");
    }
}

}  // namespace
}  // namespace velmora
