// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "merge/CopyReaderFiles.h"
#include "merge/MergeTestSupport.h"
#include "base/FaultInjector.h"

namespace velmora {
namespace {

using namespace std::string_literals;
using test::ReadBytes;
using test::WorkTree;
using test::WriteBytes;

namespace fs = std::filesystem;

TEST(ReaderFileName, AcceptsOnlyBareNamesThatAreNotThePacketsOwnFiles) {
    struct Case {
        std::string entry;  // 13 bytes
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"BULL.TXT\0\0\0\0\0"s, "BULL.TXT"},
        {"WELCOME1\0XYZW"s, "WELCOME1"},        // bytes after the zero are not part of the name
        {"\0BULL.TXT\0\0\0\0"s, std::nullopt},  // empty entry
        {"ABCDEFGHIJKLM"s, std::nullopt},       // no zero byte in 13
        {"ABCDEFGHIJKL\0"s, "ABCDEFGHIJKL"},
        {"..\\BOOT.INI\0\0"s, std::nullopt},
        {"../passwd\0\0\0\0"s, std::nullopt},
        {"C:BULL.TXT\0\0\0"s, std::nullopt},
        {"sub/BULL\0\0\0\0\0"s, std::nullopt},
        {"..\0\0\0\0\0\0\0\0\0\0\0"s, std::nullopt},
        {".\0\0\0\0\0\0\0\0\0\0\0\0"s, std::nullopt},
        {"KESTROVE.DAT\0"s, std::nullopt},  // would overwrite the destination's texts
        {"kestrove.Inf\0"s, std::nullopt},
        {"NewFiles.BW\0\0"s, std::nullopt},
        {"KESTROVE.TXT\0"s, "KESTROVE.TXT"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.entry.size(), kReaderFileWidth);
        EXPECT_EQ(ReaderFileName(c.entry, "kestrove"), c.name) << c.entry;
    }
}

TEST(CopyReaderFiles, CopiesTheNamedFilesTheSourceHoldsAndPassesOverTheRest) {
    WorkTree w;
    InfHeader header;
    header.setReaderFile(0, "FIRST.TXT");   // not in the source packet
    header.setReaderFile(1, "SECOND.TXT");  // held as second.txt
    header.setReaderFile(3, "KESTROVE.DAT");
    WriteBytes(w.work1 / "second.txt", "new bulletin");
    WriteBytes(w.work1 / "kestrove.dat", "source texts");
    WriteBytes(w.work2 / "Second.Txt", "old bulletin");
    WriteBytes(w.work2 / "kestrove.dat", "destination texts");
    WriteBytes(w.work2 / "OLD.TXT", "kept");

    std::vector<std::string> copied;
    EXPECT_TRUE(CopyReaderFiles(header, w.work1, w.work2, "KESTROVE", &copied));
    EXPECT_EQ(copied, std::vector<std::string>{"second.txt"});
    const std::map<std::string, std::string> expected{
        {"second.txt", "new bulletin"}, {"kestrove.dat", "destination texts"}, {"OLD.TXT", "kept"}};
    EXPECT_EQ(test::Snapshot(w.work2), expected);
}

TEST(CopyReaderFiles, WhatIsNoFileOfTheSourceIsPassedOver) {
    WorkTree w;
    InfHeader header;
    header.setReaderFile(0, "BULL.TXT");
    header.setReaderFile(1, "LINK.TXT");
    fs::create_directory(w.work1 / "BULL.TXT");  // a folder is no reader file
    WriteBytes(w.dir / "outside", "not the packet's");
    fs::create_symlink(w.dir / "outside", w.work1 / "LINK.TXT");
    WriteBytes(w.work2 / "BULL.TXT", "old");
    std::vector<std::string> copied;
    EXPECT_TRUE(CopyReaderFiles(header, w.work1, w.work2, "kestrove", &copied));
    EXPECT_TRUE(copied.empty());
    EXPECT_EQ(test::Snapshot(w.work2), (std::map<std::string, std::string>{{"BULL.TXT", "old"}}));
}

// Every step of the copy failing in turn: the pass is told, and the destination keeps its
// file under each spelling it had (the other spellings go only once the copy is in place).
TEST(CopyReaderFiles, AFailedCopyOrRenameLosesNothing) {
    for (const auto point :
         {FaultPoint::Read, FaultPoint::Write, FaultPoint::Close, FaultPoint::Rename}) {
        SCOPED_TRACE(static_cast<int>(point));
        WorkTree w;
        InfHeader header;
        header.setReaderFile(0, "BULL.TXT");
        WriteBytes(w.work1 / "BULL.TXT", "new");
        WriteBytes(w.work2 / "bull.txt", "old");
        FaultInjector::arm(point, 1);
        const Status status = CopyReaderFiles(header, w.work1, w.work2, "kestrove");
        FaultInjector::disarm();
        EXPECT_FALSE(status);
        EXPECT_TRUE(status.ioFailure());
        EXPECT_EQ(test::Snapshot(w.work2),
                  (std::map<std::string, std::string>{{"bull.txt", "old"}}));
    }
}

}  // namespace
}  // namespace velmora
