// SPDX-License-Identifier: GPL-3.0-or-later
// The record a saving purge leaves beside its archive, and what the next saving run makes of
// one that tells of an archive someone else has rewritten since.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/PurgeRun.h"
#include "app/PurgeSaveRecord.h"
#include "support/DriverFixture.h"
#include "support/PacketBuilder.h"
#include "support/PacketReader.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

TEST(PurgeSaveRecord, ReadsBackWhatWasWrittenAndNothingElse) {
    test::TempDir dir;
    const fs::path archive = dir / "archive" / "kestrove.999";
    fs::create_directories(archive.parent_path());
    EXPECT_FALSE(PurgeSaveRecord::Read(archive));

    test::WriteBytes(dir / "file", "some bytes");
    PurgeSaveRecord record;
    record.destination = dir / "odd name\nwith a newline" / "kestrove.999";
    record.destinationBefore = StateOf(dir / "file");
    record.archiveAfter = StateOf(dir / "file");
    ASSERT_TRUE(record.write(archive));
    const auto read = PurgeSaveRecord::Read(archive);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->destination, record.destination);
    EXPECT_EQ(read->destinationBefore, record.destinationBefore);
    EXPECT_FALSE(read->archiveBefore);
    EXPECT_EQ(read->archiveAfter, record.archiveAfter);
    // Beside the archive, hidden, and no scratch file of the write left there.
    EXPECT_EQ(PurgeSaveRecord::PathFor(archive).parent_path(), archive.parent_path());
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(archive.parent_path())) {
        ++files;
        EXPECT_EQ(e.path(), PurgeSaveRecord::PathFor(archive));
    }
    EXPECT_EQ(files, 1u);

    // Cut short, or not ours: no record.
    const std::string whole = ReadBytes(PurgeSaveRecord::PathFor(archive));
    for (const std::string& bytes : {whole.substr(0, whole.size() / 2), std::string("velmora"),
                                     std::string(""), "x" + whole}) {
        test::WriteBytes(PurgeSaveRecord::PathFor(archive), bytes);
        EXPECT_FALSE(PurgeSaveRecord::Read(archive)) << bytes;
    }
    ASSERT_TRUE(PurgeSaveRecord::Remove(archive));
    EXPECT_FALSE(fs::exists(PurgeSaveRecord::PathFor(archive)));
    EXPECT_TRUE(PurgeSaveRecord::Remove(archive));  // none there is no failure
}

// A record that tells of an archive another run has rewritten since: neither undone nor taken
// as done; the user is told, and both packets are left as they are.
TEST(PurgeSaveRecord, AnArchiveRewrittenSinceTheStopIsLeftAlone) {
    test::DriverFixture f;
    auto spec = test::PacketOf({test::Area("1", 4)});
    spec.areas[0].messages[0].date = "01 Jan 96  10:00:00";
    test::WritePacketArchive(spec, f.work / "kestrove.999");
    ASSERT_TRUE(f.choose("kestrove.999", false).accepted);
    const fs::path archive = f.work / "archive" / "kestrove.999";
    fs::create_directories(archive.parent_path());
    test::WritePacketArchive(test::PacketOf({test::Area("1", 1, "old")}), archive);
    test::WriteBytes(PurgeSaveRecord::KeptPathFor(archive), "the archive before");

    PurgeSaveRecord record;
    record.destination = f.work / "kestrove.999";
    record.destinationBefore = StateOf(f.work / "kestrove.999");
    record.archiveBefore = StateOf(PurgeSaveRecord::KeptPathFor(archive));
    record.archiveAfter = StateOf(f.work / "kestrove.999");  // any other file
    ASSERT_TRUE(record.write(archive));

    const std::string destinationBefore = ReadBytes(f.work / "kestrove.999");
    const std::string archiveBefore = ReadBytes(archive);
    f.settings.purge = PurgeChoices{false, false, true, ""};
    f.inputs = {"30"};
    f.ui.answers = {true};
    EXPECT_EQ(f.purge().outcome, PurgeRunOutcome::Stopped);
    ASSERT_EQ(f.ui.notices.size(), 1u);
    EXPECT_EQ(f.ui.notices[0].text, Text::ArchiveChangedAfterStop);
    EXPECT_EQ(ReadBytes(f.work / "kestrove.999"), destinationBefore);
    EXPECT_EQ(ReadBytes(archive), archiveBefore);
    EXPECT_EQ(ReadBytes(PurgeSaveRecord::KeptPathFor(archive)), "the archive before");
    EXPECT_TRUE(PurgeSaveRecord::Read(archive));
}

}  // namespace
}  // namespace velmora
