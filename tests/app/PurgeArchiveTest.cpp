// SPDX-License-Identifier: GPL-3.0-or-later
// The Purge's keep options and the archive of the purged mail, through the purge driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/DestinationChooser.h"
#include "app/PurgeRun.h"
#include "app/SourceList.h"
#include "merge/MergePass.h"
#include "packet/PacketCheck.h"
#include "support/DriverFixture.h"
#include "support/PacketReader.h"
#include "support/TinyTmpfs.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

// Three areas of 12 messages; in areas 1 and 3 the first 5 are from January 1996 (today is
// 15 Aug 1996). Of the old ones, area 1's first is marked for replying and its second read.
test::PacketSpec OldAndNew() {
    test::PacketSpec spec;
    spec.id = "kestrove";
    spec.loginName = "JOHN DOE";
    for (const std::string number : {"1", "2", "3"}) {
        auto area = test::Area(number, 12);
        // This is the state neither keep option protects, so an old message is dropped unless its
        // bytes are changed below.
        for (auto& m : area.messages) m.xti = {0x01, 0x00};
        if (number != "2") {
            for (std::size_t i = 0; i < 5; ++i) area.messages[i].date = "01 Jan 96  10:00:00";
        }
        // The area is copied into the packet, so the single messages below are changed through
        // spec.areas.
        spec.areas.push_back(area);
    }
    // Of the ten old messages these two are the exceptions: the first is held by the option for
    // marked mail, the second, with its first byte zero, by the option for unread mail.
    spec.areas[0].messages[0].xti = {0x01, 0x02};
    spec.areas[0].messages[1].xti = {0x00, 0x00};
    // An old message addressed to the login name, in another case, and counted as the area's one
    // personal message. When a purge moves it, the count must move with it from the destination to
    // the archive.
    spec.areas[2].messages[4].to = "John Doe";
    spec.areas[2].personal = 1;
    spec.bulletins = {{"bulletin.1", "Welcome"}};
    return spec;
}

// The archive's members unpacked into a folder of the fixture.
fs::path Unpacked(test::DriverFixture& f, const fs::path& archive, const std::string& name) {
    // The folder is not emptied first, so each call needs a name of its own: members left by an
    // earlier unpacking would mix with the new ones.
    const fs::path folder = f.root / name;
    fs::create_directories(folder);
    for (const auto& [member, bytes] : test::ReadZip(archive))
        test::WriteBytes(folder / member, bytes);
    return folder;
}

class PurgeArchiveTest : public ::testing::Test {
protected:
    // The archive must exist before it can be chosen. Its bytes are read after the choice, so a
    // later comparison shows only what the purge did, and the log is cleared for the same reason.
    void SetUp() override {
        test::WritePacketArchive(OldAndNew(), destination());
        ASSERT_TRUE(f.choose("kestrove.999", false).accepted);
        before = ReadBytes(destination());
        f.ui.log.clear();
    }

    fs::path destination() const { return f.work / "kestrove.999"; }
    // Where purged mail goes when the choices name no archive: a folder below the work directory,
    // under the destination's own file name.
    fs::path archive() const { return f.work / "archive" / "kestrove.999"; }

    // Runs one purge with its answers queued: the days typed, then Yes to the question. What the
    // front end recorded is cleared first, so a test may purge several times and see only the
    // latest results and notices. The full report stays in last.
    PurgeRunOutcome purge(const std::string& days, PurgeChoices choices) {
        f.settings.purge = choices;
        f.ui.log.clear();
        f.ui.results.clear();
        f.ui.notices.clear();
        f.inputs = {days};
        f.ui.answers = {true};
        last = f.purge();
        return last.outcome;
    }

    test::DriverFixture f;
    std::string before;
    PurgeReport last;
};

TEST_F(PurgeArchiveTest, TheQuestionNamesWhatIsKeptAndWhereThePurgedMailGoes) {
    f.inputs = {"30"};
    f.settings.purge = {true, true, true, ""};
    EXPECT_EQ(f.purge().outcome, PurgeRunOutcome::Declined);  // No, the default
    EXPECT_EQ(
        f.ui.calls("question: "),
        (std::vector<std::string>{
            "Do you wont delete messages written more than 30 days ago? 8 of the 36 "
            "messages go, those 30 days old or older: 3 from TAG1, 5 from TAG3. Messages marked "
            "in the reader will be kept. Unread messages will be kept. The purged messages "
            "will be saved in " +
            archive().string() + "."}));
    EXPECT_EQ(ReadBytes(destination()), before);
    EXPECT_FALSE(fs::exists(archive()));
}

TEST_F(PurgeArchiveTest, KeepOptionsKeepMarkedAndUnreadMail) {
    ASSERT_EQ(purge("30", {true, true, false, ""}), PurgeRunOutcome::Rebuilt);
    // Of 36 messages 10 are old. Area 1 keeps its marked and its unread one, so it loses 3 and
    // area 3 loses 5: 8 dropped, and 9 + 12 + 7 = 28 kept.
    EXPECT_EQ(last.kept, 28);
    EXPECT_EQ(last.dropped, 8);
    EXPECT_TRUE(last.savedIn.empty());
    const auto purged = test::ReadPacketArchive(destination(), "kestrove");
    ASSERT_EQ(purged.groups[0].messages.size(), 9u);
    // The two kept messages move to the front of their area, and each must still have its own two
    // state bytes. Bytes taken from the old positions of other messages would show here.
    EXPECT_EQ(purged.groups[0].messages[0].xti, (std::array<std::uint8_t, 2>{0x01, 0x02}));
    EXPECT_EQ(purged.groups[0].messages[1].xti, (std::array<std::uint8_t, 2>{0x00, 0x00}));
    EXPECT_EQ(purged.groups[2].messages.size(), 7u);
    EXPECT_FALSE(fs::exists(archive()));
}

TEST_F(PurgeArchiveTest, ThePurgedMailIsSavedAndTheTwoPacketsHoldAllThePacketHeld) {
    const auto packetBefore = test::ReadPacketArchive(destination(), "kestrove");
    ASSERT_EQ(purge("30", {true, false, true, ""}), PurgeRunOutcome::Rebuilt);
    EXPECT_EQ(f.ui.results,
              (std::vector<std::string>{"Purge sucessfully. Now destination packet contains 27 "
                                        "messages . 9 were deleted. Saved: 9 messages in " +
                                        archive().string() + "."}));
    // In its folder the archive is no source the window's list offers, nor one a wildcard of
    // the packet id takes.
    EXPECT_EQ(ListSourcePackets(f.work.string(), "kestrove.*"),
              (std::vector<std::string>{"kestrove.999"}));
    const fs::path saved = Unpacked(f, archive(), "saved");
    const auto check = CheckPacket(saved, "kestrove");
    EXPECT_TRUE(check.sound()) << check.summary();
    const auto archived = test::ReadPacketFolder(saved, "kestrove");
    EXPECT_EQ(archived.header.bytes(), packetBefore.header.bytes());
    ASSERT_EQ(archived.areas.size(), 2u);  // areas 1 and 3 lost mail, 2 none
    ASSERT_EQ(archived.groups.size(), 2u);
    EXPECT_EQ(archived.groups[0].record.totalMessages(), 4);
    EXPECT_EQ(archived.groups[1].record.totalMessages(), 5);
    EXPECT_EQ(archived.groups[1].record.personalMessages(), 1);  // the archive's own count
    const auto purged = test::ReadPacketArchive(destination(), "kestrove");
    EXPECT_EQ(purged.groups[2].record.personalMessages(), 0);

    auto together = test::MessageImages(purged);
    const auto archivedImages = test::MessageImages(archived);
    together.insert(together.end(), archivedImages.begin(), archivedImages.end());
    std::sort(together.begin(), together.end());
    EXPECT_EQ(together, test::MessageImages(packetBefore));

    // A second purge merges what it drops into the archive as any merge joins two packets.
    ASSERT_EQ(purge("1", {true, false, true, ""}), PurgeRunOutcome::Rebuilt);
    const fs::path savedTwice = Unpacked(f, archive(), "saved-twice");
    EXPECT_TRUE(CheckPacket(savedTwice, "kestrove").sound());
    const auto archivedTwice = test::ReadPacketFolder(savedTwice, "kestrove");
    EXPECT_EQ(archivedTwice.areas.size(), 3u);
    const auto left = test::ReadPacketArchive(destination(), "kestrove");
    EXPECT_EQ(left.groups[0].messages.size(), 1u);  // the marked one

    // Merging the archive back into the destination restores the packet before the purges.
    const fs::path back = Unpacked(f, destination(), "back");
    const fs::path out = f.root / "back-out";
    fs::create_directories(out);
    TransferBuffer buffer;
    const auto merged = RunMergePass(savedTwice, back, out, "kestrove", buffer, {});
    ASSERT_EQ(merged.outcome, MergePassOutcome::Merged) << merged.status.detail();
    for (const auto& e : fs::directory_iterator(out)) {
        fs::copy_file(e.path(), back / e.path().filename(), fs::copy_options::overwrite_existing);
    }
    EXPECT_EQ(test::MessageImages(test::ReadPacketFolder(back, "kestrove")),
              test::MessageImages(packetBefore));
}

TEST_F(PurgeArchiveTest, NothingDroppedLeavesTheArchiveAlone) {
    ASSERT_EQ(purge("1000", {false, false, true, ""}), PurgeRunOutcome::Rebuilt);
    EXPECT_FALSE(fs::exists(archive()));
    EXPECT_EQ(last.saved, 0);
    // Nothing saved, no archive named: "Saved: 0 messages in" a packet that is not there misled.
    EXPECT_TRUE(last.savedIn.empty());
    EXPECT_EQ(PurgeReportText(last, Language()).find("Saved"), std::string::npos);
    // Nor is the folder made for it left behind.
    EXPECT_FALSE(fs::exists(archive().parent_path()));
}

// The archive's own folder full is told as that folder, not as the work folder.
TEST_F(PurgeArchiveTest, AFullArchiveFolderIsToldAsSuch) {
    test::TinyTmpfs full(64u << 10);
    if (!full.ok()) GTEST_SKIP() << "needs root to mount a small tmpfs";
    {
        std::ofstream filler(full.path() / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size())) {
        }
    }
    const fs::path archive = full.path() / "kestrove.999";
    EXPECT_EQ(purge("30", {false, false, true, archive.string()}), PurgeRunOutcome::Stopped);
    ASSERT_EQ(f.ui.notices.size(), 1u);
    EXPECT_EQ(f.ui.notices[0].text, Text::NoSpaceBesideArchive) << f.ui.notices[0].failure.detail();
    EXPECT_EQ(ReadBytes(destination()), before);
    EXPECT_FALSE(fs::exists(archive));
}

TEST_F(PurgeArchiveTest, AnArchiveThatCannotTakeTheMailStopsThePurge) {
    struct Case {
        const char* what;
        std::string archive;  // as the user names it
        std::string content;  // written there first, unless empty
        Text told;
    };
    const Text misnamed = Text::ArchiveMisnamed;
    // The third path differs as text but leads to the same file once "archive/.." is resolved, so
    // comparing the strings alone would let the purge save into the packet it is rebuilding.
    const Case cases[] = {
        {"another packet's name", (f.work / "archive" / "other.999").string(), "", misnamed},
        {"the destination itself", destination().string(), "", misnamed},
        {"the destination by another road", (f.work / "archive" / ".." / "kestrove.999").string(),
         "", misnamed},
        {"not a packet", archive().string(), "not a zip", Text::ArchiveInvalid},
    };
    for (const auto& c : cases) {
        // Only the last case has a file in place beforehand. Its folder is created here because no
        // purge has saved anything yet.
        if (!c.content.empty()) {
            fs::create_directories(fs::path(c.archive).parent_path());
            test::WriteBytes(c.archive, c.content);
        }
        EXPECT_EQ(purge("30", {false, false, true, c.archive}), PurgeRunOutcome::Stopped) << c.what;
        ASSERT_EQ(f.ui.notices.size(), 1u) << c.what;
        EXPECT_EQ(f.ui.notices[0].text, c.told) << c.what;
        EXPECT_EQ(ReadBytes(destination()), before) << c.what;
        // A file that turns out not to be a packet is the user's and must be left as found, not
        // replaced by a new archive.
        if (!c.content.empty()) {
            EXPECT_EQ(ReadBytes(c.archive), c.content) << c.what;
        }
        // The folder the archive is worked on in must be gone after a refusal too, or the next
        // purge would find remains in it.
        EXPECT_FALSE(fs::exists(f.program / "archive-work")) << c.what;
    }
    // The work area still matches the archive: a purge goes through afterwards.
    EXPECT_EQ(purge("30", {}), PurgeRunOutcome::Rebuilt);
}

}  // namespace
}  // namespace velmora
