#include <gtest/gtest.h>

#include "merge/CopyReaderFiles.h"
#include "merge/MergeTestSupport.h"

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

    const auto copied = CopyReaderFiles(header, w.work1, w.work2, "KESTROVE");
    EXPECT_EQ(copied, std::vector<std::string>{"second.txt"});
    const std::map<std::string, std::string> expected{
        {"second.txt", "new bulletin"}, {"kestrove.dat", "destination texts"}, {"OLD.TXT", "kept"}};
    EXPECT_EQ(test::Snapshot(w.work2), expected);
}

TEST(CopyReaderFiles, AFailedCopyLeavesTheDestinationFileAsItWas) {
    WorkTree w;
    InfHeader header;
    header.setReaderFile(0, "BULL.TXT");
    fs::create_directory(w.work1 / "BULL.TXT");  // not a file: cannot be copied
    WriteBytes(w.work2 / "BULL.TXT", "old");
    EXPECT_TRUE(CopyReaderFiles(header, w.work1, w.work2, "kestrove").empty());
    EXPECT_EQ(test::Snapshot(w.work2), (std::map<std::string, std::string>{{"BULL.TXT", "old"}}));
}

}  // namespace
}  // namespace velmora
