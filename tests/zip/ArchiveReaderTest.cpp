// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/ArchiveReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/PacketBuilder.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

// Of members whose bare names differ only in case the last counts, for every reader of the
// archive; folders and members with no file name never count.
TEST(ArchiveReader, TheLastOfEachNameCounts) {
    test::TempDir dir;
    test::WriteZip(dir / "kestrove.999", {{"kestrove.inf", "inf"},
                                          {"KESTROVE.XTI", "packer's"},
                                          {"sub/", ""},
                                          {"kestrove.mix", "mix"},
                                          {"old/Kestrove.xti", "reader's"},
                                          {"c:", "no name"}});
    ArchiveReader reader;
    ASSERT_TRUE(reader.open(dir / "kestrove.999"));
    EXPECT_EQ(reader.members().size(), 6u);
    std::vector<std::string> counted;
    for (const auto* member : reader.counting()) counted.push_back(member->name);
    EXPECT_EQ(counted,
              (std::vector<std::string>{"kestrove.inf", "kestrove.mix", "old/Kestrove.xti"}));
    for (const char* name : {"kestrove.xti", "KESTROVE.XTI"}) {
        const auto* xti = reader.find(name);
        ASSERT_NE(xti, nullptr) << name;
        EXPECT_EQ(xti->name, "old/Kestrove.xti");
        EXPECT_EQ(xti->bareName, "Kestrove.xti");
        EXPECT_EQ(xti->size, 8u);
    }
    EXPECT_EQ(reader.find("sub"), nullptr);
    EXPECT_EQ(reader.find("kestrove.dat"), nullptr);
    ASSERT_TRUE(reader.length());

    // Opened for one name (as the texts check and the member texts open it), it holds that
    // name's entries alone, and the same one counts.
    ArchiveReader one;
    ASSERT_TRUE(one.open(dir / "kestrove.999", "KESTROVE.xti"));
    EXPECT_EQ(one.members().size(), 2u);
    const auto* xti = one.findUnchanged("old/Kestrove.xti", 8, reader.find("kestrove.xti")->crc);
    ASSERT_NE(xti, nullptr);
    EXPECT_EQ(xti->index, reader.find("kestrove.xti")->index);
    EXPECT_EQ(one.findUnchanged("KESTROVE.XTI", 8, xti->crc), nullptr);  // not the one counting
    EXPECT_EQ(one.find("kestrove.inf"), nullptr);
    ArchiveReader none;
    ASSERT_TRUE(none.open(dir / "kestrove.999", "kestrove.dat"));
    EXPECT_TRUE(none.members().empty());
}

TEST(ArchiveReader, WhatIsNoArchiveFailsToOpen) {
    test::TempDir dir;
    test::WriteBytes(dir / "junk.999", "not an archive");
    for (const char* name : {"junk.999", "absent.999"}) {
        ArchiveReader reader;
        const Status opened = reader.open(dir / name);
        EXPECT_FALSE(opened) << name;
        EXPECT_NE(opened.detail().find("cannot open"), std::string::npos) << opened.detail();
        EXPECT_TRUE(reader.counting().empty());
    }
}

}  // namespace
}  // namespace velmora
