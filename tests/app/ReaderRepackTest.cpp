// SPDX-License-Identifier: GPL-3.0-or-later
// A reader that repacks the destination as it quits (zip -jk PACKET NAME.XTI) reads the
// packet as it was and renames its copy over it later: a merge must neither be undone by it
// nor delete the sources of what it undid. The real zip, held open on the packet.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/MergeRun.h"
#include "support/DriverFixture.h"
#include "support/PacketReader.h"
#include "support/PausedRepack.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

struct Scene {
    Scene() {
        auto destination = test::PacketOf({test::Area("1", 3)});
        destination.capitals = true;  // as a door writes them, and as zip -k names the .xti
        test::WritePacketArchive(destination, archive());
        test::WritePacketArchive(test::PacketOf({test::Area("2", 4, "s")}), source());
        EXPECT_TRUE(f.choose("kestrove.999", false).accepted);
        f.ui.log.clear();
        f.select({"kestrove.mo1"});
        f.ui.answers = {true};  // delete the merged sources
    }
    fs::path archive() const { return f.work / "kestrove.999"; }
    fs::path source() const { return f.work / "kestrove.mo1"; }
    std::size_t messages(std::size_t group) const {
        const auto packet = test::ReadPacketArchive(archive(), "kestrove");
        return group < packet.groups.size() ? packet.groups[group].messages.size() : 0;
    }

    test::DriverFixture f;
    test::TempDir readerFolder;
};

TEST(ReaderRepack, AZipHoldingThePacketAcrossTheSwapLosesNoMail) {
    if (::access("/usr/bin/zip", X_OK) != 0) GTEST_SKIP() << "zip is not installed";
    struct Case {
        const char* what;
        bool wait;
        Text told;
    };
    for (const Case c : {Case{"given up", false, Text::PacketOpenElsewhere},
                         Case{"waited for", true, Text::PacketChanged}}) {
        Scene s;
        test::PausedRepack zip(s.archive(), s.readerFolder.path(), std::string(6, '\0'));
        if (c.wait) {
            s.f.ui.onWaitForPacket = [&zip](Text) {
                EXPECT_TRUE(zip.resume());  // zip puts its copy in place meanwhile
                return true;
            };
        }
        const MergeReport report = s.f.merge();
        const bool zipDone = zip.resume();
        EXPECT_TRUE(zipDone) << c.what;

        EXPECT_EQ(report.outcome, MergeRunOutcome::Stopped) << c.what;
        EXPECT_EQ(s.f.ui.waits, std::vector<Text>{Text::WaitingForOtherProgram}) << c.what;
        ASSERT_EQ(s.f.ui.notices.size(), 1u) << c.what;
        EXPECT_EQ(s.f.ui.notices[0].text, c.told) << c.what;
        EXPECT_EQ(s.f.ui.notices[0].file, "kestrove.999") << c.what;
        EXPECT_TRUE(s.f.ui.results.empty()) << c.what;  // no "Merge successfully"
        EXPECT_FALSE(report.sourcesDeleted) << c.what;
        // zip's copy of the packet as it was, and the source that holds the rest.
        EXPECT_TRUE(fs::exists(s.source())) << c.what;
        bool xtiPut = false;
        for (const auto& [name, bytes] : test::ReadZip(s.archive()))
            xtiPut = xtiPut || (name == "KESTROVE.XTI" && bytes == std::string(6, '\0'));
        EXPECT_TRUE(xtiPut) << c.what;
        EXPECT_EQ(s.messages(0), 3u) << c.what;

        // Once the reader is gone the merge goes through.
        s.f.ui.log.clear();
        s.f.ui.notices.clear();
        s.f.selection.clear();
        s.f.select({"kestrove.mo1"});
        s.f.ui.answers = {true};
        EXPECT_EQ(s.f.merge().outcome, MergeRunOutcome::Rebuilt) << c.what;
        EXPECT_EQ(s.messages(0), 3u) << c.what;
        EXPECT_EQ(s.messages(1), 4u) << c.what;
    }
}

TEST(ReaderRepack, APacketRenamedInAfterTheSwapKeepsTheSources) {
    Scene s;
    const fs::path other = s.f.root.path() / "other.999";
    test::WritePacketArchive(test::PacketOf({test::Area("1", 5, "o")}), other);
    // The reader's copy lands as the merge's report is shown, before the sources go.
    s.f.ui.onResult = [&] {
        const fs::path part = s.f.work / "download.part";
        fs::copy_file(other, part);
        fs::rename(part, s.archive());
    };
    const MergeReport report = s.f.merge();
    EXPECT_EQ(report.outcome, MergeRunOutcome::Stopped);
    EXPECT_FALSE(report.sourcesDeleted);
    ASSERT_EQ(s.f.ui.notices.size(), 1u);
    EXPECT_EQ(s.f.ui.notices[0].text, Text::PacketReplacedAfterWrite);
    EXPECT_EQ(s.f.ui.notices[0].file, "kestrove.999");
    EXPECT_TRUE(fs::exists(s.source()));
    EXPECT_EQ(ReadBytes(s.archive()), ReadBytes(other));
}

}  // namespace
}  // namespace velmora
