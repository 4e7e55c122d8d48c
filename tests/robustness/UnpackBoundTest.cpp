// SPDX-License-Identifier: GPL-3.0-or-later
// What an archive may make us unpack: of a source only what a merge uses, however much else
// it carries; of a destination everything, unless it would inflate far beyond the archive.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "HostileArchive.h"
#include "app/DestinationChooser.h"
#include "app/MergeRun.h"
#include "base/FolderFiles.h"
#include "staging/WorkAreas.h"
#include "support/DriverFixture.h"
#include "support/PacketReader.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

// Every member of a source is carried or the source is kept: one whose other members claim
// far more than any packet needs is refused before they are unpacked, and so is one holding a
// member whose name no file system takes. Neither packet changes.
TEST(UnpackBound, ASourceWhoseOtherMembersCannotBeTakenIsRefusedUnpacked) {
    struct Case {
        const char* what;
        bool claimsGigabytes;
        bool longName;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"members claiming gigabytes", true, false,
         {"The archive would unpack to far more than any packet needs: it was refused."}},
        {"a name no file system takes", false, true,
         {"The file " + std::string(300, 'j') +
          " of the source packet cannot be unpacked (it is damaged, encrypted or stored in an "
          "unknown way): the source packet was not merged, nor deleted."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::DriverFixture f;
        test::WritePacketArchive(test::PacketOf({test::Area("1", 3)}), f.work / "kestrove.999");
        auto source = test::PacketOf({test::Area("2", 2)});
        source.bulletins = {{"bull.1", "a bulletin"}};
        test::TempDir scratch;
        std::vector<std::pair<std::string, std::string>> members;
        for (const auto& name : test::WritePacketFolder(source, scratch.path())) {
            members.emplace_back(name, ReadBytes(scratch / name));
        }
        if (c.claimsGigabytes) {
            for (const char* name : {"zeros1.bin", "zeros2.bin", "zeros3.bin"}) {
                members.emplace_back(name, std::string(1 << 20, '\0'));
            }
        }
        if (c.longName) members.emplace_back(std::string(300, 'j'), "a name no file system takes");
        test::WriteZip(f.work / "kestrove.mo1", members);
        // Each of them now claims two gigabytes of zeros.
        if (c.claimsGigabytes) {
            for (const char* name : {"zeros1.bin", "zeros2.bin", "zeros3.bin"}) {
                test::HostileArchive::DeclareSize(f.work / "kestrove.mo1", name, 0x7FFFFFFFu);
            }
        }
        ASSERT_TRUE(f.choose("kestrove.999", false).accepted);
        const auto destinationBefore = ReadBytes(f.work / "kestrove.999");
        const auto sourceBefore = ReadBytes(f.work / "kestrove.mo1");
        f.ui.log.clear();
        f.select({"kestrove.mo1"});

        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(f.merge().outcome, MergeRunOutcome::NothingMerged)
            << testing::PrintToString(f.ui.log);
        // Not a timing test: a run that unpacked the claimed gigabytes would take minutes.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(1));
        EXPECT_EQ(f.ui.calls("message: "), c.told);
        EXPECT_TRUE(ReadBytes(f.work / "kestrove.999") == destinationBefore);
        EXPECT_TRUE(ReadBytes(f.work / "kestrove.mo1") == sourceBefore);
    }
}

TEST(UnpackBound, ADestinationThatWouldInflateFarBeyondItsArchiveIsRefusedUnwritten) {
    test::DriverFixture f;
    auto destination = test::PacketOf({test::Area("1", 3)});
    // This member is honest about its 32 MiB, but zeros deflate so well that the archive stays
    // under 1 MiB, as asserted below. The refusal therefore rests on the gap between the two
    // sizes.
    destination.extraFiles = {{"zeros.bin", std::string(std::size_t{32} << 20, '\0')}};
    test::WritePacketArchive(destination, f.work / "kestrove.999");
    ASSERT_LT(fs::file_size(f.work / "kestrove.999"), std::uintmax_t{1} << 20);

    EXPECT_FALSE(f.choose("kestrove.999", false).accepted);
    EXPECT_EQ(f.ui.calls("message: "),
              (std::vector<std::string>{
                  "The archive would unpack to far more than any packet needs: it was refused."}));
    ASSERT_EQ(f.ui.calls("detail: ").size(), 1u);
    EXPECT_NE(f.ui.calls("detail: ").front().find("would unpack to"), std::string::npos);
    EXPECT_TRUE(ListAreaFiles(f.work2()).empty());
    EXPECT_EQ(f.settings.destinationPacket, "*");
}

}  // namespace
}  // namespace velmora
