// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli keeps the record of its last run on a packet in $XDG_STATE_HOME/velmora, so that
// the marks a reader adds when it quits after a merge (zip -jk) land on the right messages.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "CliRunner.h"
#include "support/PacketBuilder.h"
#include "support/PacketReader.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Pair = std::array<std::uint8_t, 2>;

TEST(LateMarksCli, AReadersMarksAddedAfterAMergeLandOnTheirMessages) {
    ASSERT_FALSE(test::CliBinary().empty()) << "VELMORA_CLI is not set";
    test::TempDir dir;
    const std::string environment = "XDG_STATE_HOME=" + test::Quoted(dir / "state");
    auto destination = test::PacketOf({test::Area("1", 2)});
    destination.capitals = true;
    test::WritePacketArchive(destination, dir / "kestrove.999");
    auto first = test::PacketOf({test::Area("1", 1, "s")});
    first.capitals = true;
    first.areas[0].messages[0].text = "first source";
    first.areas[0].messages[0].subject = "First source";
    first.areas[0].messages[0].xti = {0x00, 0x00};
    test::WritePacketArchive(first, dir / "kestrove.mo1");
    auto second = test::PacketOf({test::Area("2", 1, "t")});
    second.capitals = true;
    test::WritePacketArchive(second, dir / "kestrove.tu1");
    const auto dest = test::Quoted(dir / "kestrove.999");

    auto run =
        test::RunCli("merge " + dest + " " + test::Quoted(dir / "kestrove.mo1"), environment);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::is_empty(dir / "state" / "velmora" / "last-runs"));
    // The reader read the two messages before the merge and marked both read; it quits now.
    {
        std::ofstream out(dir / "KESTROVE.XTI", std::ios::binary);
        out.write("\x01\x00\x11\x01", 4);
    }
    const std::string zip =
        "zip -jkq " + dest + " " + test::Quoted(dir / "KESTROVE.XTI") + " >/dev/null";
    ASSERT_EQ(std::system(zip.c_str()), 0);

    // The dry run judges the marks as the purge will: the two the reader read are dropped, the
    // source's message it never saw is kept as unread.
    run = test::RunCli("purge --dry-run --keep-unread " + dest + " 1", environment);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("would drop 2 of 3 messages"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("First source"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Subject 1/2"), std::string::npos) << run.out;

    run = test::RunCli("merge --delete-sources " + dest + " " + test::Quoted(dir / "kestrove.tu1"),
                       environment);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("A reader wrote into the packet its marks"), std::string::npos)
        << run.err;
    std::vector<Pair> marks;
    for (const auto& group : test::ReadPacketArchive(dir / "kestrove.999", "kestrove").groups) {
        for (const auto& m : group.messages) marks.push_back(m.xti);
    }
    // Area 1: the first source's message, then the destination's two; area 2: the second's.
    EXPECT_EQ(marks,
              (std::vector<Pair>{
                  {0x00, 0x00}, {0x01, 0x00}, {0x11, 0x01}, second.areas[0].messages[0].xti}));
}

}  // namespace
}  // namespace velmora
