// SPDX-License-Identifier: GPL-3.0-or-later
// Everything a source packet holds reaches the destination, or the source is kept: the file
// lists and bulletins its host added without naming them in the header are carried (beside
// the destination's own file of the same name, under a name of their own), and reply files,
// which no merge carries, keep the source when the merged sources are deleted.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/MergeRun.h"
#include "merge/CarryOtherMembers.h"
#include "support/DriverFixture.h"
#include "support/PacketReader.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using Files = std::vector<std::pair<std::string, std::string>>;

std::map<std::string, std::string> MembersOf(const fs::path& archive) {
    std::map<std::string, std::string> members;
    for (auto& [name, bytes] : test::ReadZip(archive)) members[name] = std::move(bytes);
    return members;
}

// The destination kestrove.999 (area 1: 3 messages, with the files given) staged, and the
// source kestrove.mo1 (area 2: 2 messages) holding the files given.
struct Scene {
    Scene(const Files& destinationFiles, const Files& sourceFiles) {
        auto destination = test::PacketOf({test::Area("1", 3)});
        destination.extraFiles = destinationFiles;
        test::WritePacketArchive(destination, f.work / "kestrove.999");
        auto source = test::PacketOf({test::Area("2", 2, "s")});
        source.extraFiles = sourceFiles;
        source.bulletins = {{"bull.1", "named in the header"}};
        test::WritePacketArchive(source, f.work / "kestrove.mo1");
        EXPECT_TRUE(f.choose("kestrove.999", false).accepted);
        f.ui.log.clear();
    }
    MergeReport mergeAndDelete() {
        f.select({"kestrove.mo1"});
        f.ui.answers = {true};
        return f.merge();
    }
    test::DriverFixture f;
};

TEST(SourceMembers, WhatTheHostAddedIsCarriedAndTheDestinationsOwnKept) {
    struct Case {
        const char* what;
        Files destination;
        Files source;
        Files expected;                 // in the merged packet, beside the packet's own
        std::vector<std::string> told;  // the messages beside the report
    };
    const Case cases[] = {
        {"a file list and a bulletin the header does not name",
         {},
         {{"NEWFILES.TXT", "FILE1.ZIP  new today\r\n"}, {"BLT1.TXT", "Welcome!\r\n"}},
         {{"NEWFILES.TXT", "FILE1.ZIP  new today\r\n"}, {"BLT1.TXT", "Welcome!\r\n"}},
         {}},
        {"the same file already in the destination, in another case",
         {{"blt1.txt", "Welcome!\r\n"}},
         {{"BLT1.TXT", "Welcome!\r\n"}},
         {{"blt1.txt", "Welcome!\r\n"}},
         {}},
        {"names the destination holds with other contents, and a name of the renaming taken",
         {{"NEWFILES.TXT", "OLD.ZIP\r\n"},
          {"BLT1.TXT", "Monday\r\n"},
          {"BLT1~1.TXT", "Sunday\r\n"}},
         {{"NEWFILES.TXT", "NEW.ZIP\r\n"}, {"BLT1.TXT", "Tuesday\r\n"}},
         {{"NEWFILES.TXT", "OLD.ZIP\r\n"},
          {"NEWFIL~1.TXT", "NEW.ZIP\r\n"},
          {"BLT1.TXT", "Monday\r\n"},
          {"BLT1~1.TXT", "Sunday\r\n"},
          {"BLT1~2.TXT", "Tuesday\r\n"}},
         {"The destination packet already held files named as those of kestrove.mo1, with other "
          "contents: its own stay as they were, and the source packet's were added under new "
          "names: BLT1.TXT as BLT1~2.TXT, NEWFILES.TXT as NEWFIL~1.TXT."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene(c.destination, c.source);
        const MergeReport report = scene.mergeAndDelete();
        EXPECT_EQ(report.outcome, MergeRunOutcome::Rebuilt)
            << testing::PrintToString(scene.f.ui.log);
        EXPECT_EQ(scene.f.ui.calls("message: "), c.told);
        // Deleted: everything it held is in the destination.
        EXPECT_FALSE(fs::exists(scene.f.work / "kestrove.mo1"));
        const auto members = MembersOf(scene.f.work / "kestrove.999");
        for (const auto& [name, bytes] : c.expected) {
            ASSERT_EQ(members.count(name), 1u) << name;
            EXPECT_EQ(members.at(name), bytes) << name;
        }
        EXPECT_EQ(members.at("bull.1"), "named in the header");
        EXPECT_EQ(members.size(), 7 + c.expected.size());  // five packet files, the list, bull.1
        EXPECT_EQ(
            test::DescribeAll(test::ReadPacketArchive(scene.f.work / "kestrove.999", "kestrove"))
                .size(),
            5u);
    }
}

TEST(SourceMembers, ReplyFilesAndTheReadersMarksKeepTheSource) {
    Scene scene({}, {{"KESTROVE.NEW", "a reply"}, {"kestrove.red", "\x01\x01"}, {"BLT1.TXT", "x"}});
    const MergeReport report = scene.mergeAndDelete();
    EXPECT_EQ(report.outcome, MergeRunOutcome::Rebuilt);
    ASSERT_EQ(report.sources.size(), 1u);
    EXPECT_EQ(report.sources[0].deletion, MergeSourceReport::Deletion::HoldsUncarried);
    EXPECT_EQ(report.sources[0].leftInSource,
              (std::vector<std::string>{"KESTROVE.NEW", "kestrove.red"}));
    EXPECT_EQ(scene.f.ui.calls("message: "),
              (std::vector<std::string>{
                  "Could not delete the source packet kestrove.mo1: it holds files a merge does "
                  "not carry into the destination packet (replies, or the reader's marks on its "
                  "own messages): KESTROVE.NEW, kestrove.red. The file stays where it is; the "
                  "messages merged are in the destination packet."}));
    EXPECT_TRUE(fs::exists(scene.f.work / "kestrove.mo1"));
    const auto members = MembersOf(scene.f.work / "kestrove.999");
    EXPECT_EQ(members.count("KESTROVE.NEW"), 0u);
    EXPECT_EQ(members.count("kestrove.red"), 0u);
    EXPECT_EQ(members.at("BLT1.TXT"), "x");
}

// Merged by a run that did not carry its other files: passed over as merged, they are
// carried all the same and the packet is written.
TEST(SourceMembers, ASourceMergedBeforeHasItsOtherFilesCarried) {
    Scene scene({}, {{"NEWFILES.TXT", "FILE1.ZIP\r\n"}});
    // The merge as an earlier version made it: the source without its file list.
    auto members = test::ReadZip(scene.f.work / "kestrove.mo1");
    Files kept;
    for (auto& m : members) {
        if (m.first != "NEWFILES.TXT") kept.push_back(m);
    }
    test::WriteZip(scene.f.work / "kestrove.tu1", kept);
    scene.f.select({"kestrove.tu1"});
    scene.f.ui.answers = {false};
    ASSERT_EQ(scene.f.merge().outcome, MergeRunOutcome::Rebuilt);
    ASSERT_EQ(MembersOf(scene.f.work / "kestrove.999").count("NEWFILES.TXT"), 0u);
    scene.f.ui.log.clear();
    scene.f.selection.clear();

    const MergeReport report = scene.mergeAndDelete();
    EXPECT_EQ(report.outcome, MergeRunOutcome::Rebuilt);
    ASSERT_EQ(report.sources.size(), 1u);
    EXPECT_EQ(report.sources[0].outcome, MergeSourceReport::Outcome::AlreadyMerged);
    EXPECT_FALSE(fs::exists(scene.f.work / "kestrove.mo1"));
    EXPECT_EQ(MembersOf(scene.f.work / "kestrove.999").at("NEWFILES.TXT"), "FILE1.ZIP\r\n");
    EXPECT_EQ(test::DescribeAll(test::ReadPacketArchive(scene.f.work / "kestrove.999", "kestrove"))
                  .size(),
              5u);
}

TEST(SourceMembers, TakenNamesFollowTheShortNamesOfDos) {
    EXPECT_EQ(TakenName("NEWFILES.TXT", 1), "NEWFIL~1.TXT");
    EXPECT_EQ(TakenName("BLT1.TXT", 2), "BLT1~2.TXT");
    EXPECT_EQ(TakenName("BLT1.TXT", 10), "BLT1~10.TXT");
    EXPECT_EQ(TakenName("WELCOMEBBS.TXT", 12), "WELCO~12.TXT");
    EXPECT_EQ(TakenName("README", 1), "README~1");
    EXPECT_EQ(TakenName(".hidden", 1), ".hidde~1");
    EXPECT_EQ(TakenName("a.tar.gz", 1), "a.tar~1.gz");
}

}  // namespace
}  // namespace velmora
