// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/IniFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/TempDir.h"

namespace velmora {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Checks reading and writing of an ini file against real files in a temporary folder. The read
// cases form a table: each writes its content, looks up one key in the section Velmora and
// compares the result. The write tests compare the whole file byte for byte, so that a lost line,
// a changed line end or a moved key shows up.
struct ReadCase {
    const char* name;
    const char* content;
    const char* key;
    // The longest value returned, in characters: with 9, 0123456789abc comes back as 012345678.
    std::size_t maxLength;
    // nullopt means the key was not found; an empty string means it is there without a value.
    std::optional<std::string> expected;
};

// Test listings name a case by its name, not its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class IniFileReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(IniFileReadTest, FindsTheValueAsTheProfileCallsWould) {
    const auto& c = GetParam();
    TempDir dir;
    WriteBytes(dir / "Velmora.ini", c.content);
    EXPECT_EQ(IniFile(dir / "Velmora.ini").find("Velmora", c.key, c.maxLength), c.expected);
}

// Blanks are trimmed before the cut, not after it. "Italiano  x" has no outer blanks to trim, and
// its first nine characters are "Italiano" and one blank, which stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileReadTest,
    testing::Values(
        ReadCase{"Plain", "[Velmora]\nLingua=Italiano\n", "Lingua", 9, "Italiano"},
        ReadCase{"NamesIgnoreCase", "[vELMORA]\nLINGUA=Italiano\n", "lingua", 9, "Italiano"},
        ReadCase{"BlanksAroundEverything", "  [ Velmora ]  \n  Lingua  =  Ita liano \t\n", "Lingua",
                 9, "Ita liano"},
        ReadCase{"EmptyValueIsNotAbsent", "[Velmora]\nLingua=\n", "Lingua", 9, ""},
        ReadCase{"OnlyBlanksIsEmpty", "[Velmora]\nLingua=   \n", "Lingua", 9, ""},
        ReadCase{"CutAfterTrimming", "[Velmora]\nLingua=  0123456789abc\n", "Lingua", 9,
                 "012345678"},
        ReadCase{"CutLeavesAnInnerBlank", "[Velmora]\nLingua=Italiano  x\n", "Lingua", 9,
                 "Italiano "},
        ReadCase{"FirstOfTwo", "[Velmora]\nLingua=a\nLingua=b\n", "Lingua", 9, "a"},
        ReadCase{"ValueMayHoldEquals", "[Velmora]\nPercorso=/a=b\n", "Percorso", 79, "/a=b"},
        ReadCase{"CrLfLines", "[Velmora]\r\nLingua=Inglese\r\n", "Lingua", 9, "Inglese"},
        ReadCase{"NoFinalLineEnd", "[Velmora]\nLingua=Inglese", "Lingua", 9, "Inglese"},
        ReadCase{"CommentIsNoKey", "[Velmora]\n;Lingua=Italiano\n", "Lingua", 9, std::nullopt},
        ReadCase{"KeyOfAnotherSection", "[Other]\nLingua=x\n[Velmora]\nPercorso=/p\n", "Lingua", 9,
                 std::nullopt},
        ReadCase{"SectionEndsAtTheNext", "[Velmora]\nPercorso=/p\n[Other]\nLingua=x\n", "Lingua", 9,
                 std::nullopt},
        ReadCase{"NoSection", "Lingua=x\n", "Lingua", 9, std::nullopt}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// find() reports absence, while read() puts the default in its place and cuts that as well: ten
// digits come back as nine.
TEST(IniFileTest, MissingFileGivesTheDefaultCut) {
    TempDir dir;
    const IniFile file(dir / "absent.ini");
    EXPECT_EQ(file.find("Velmora", "Lingua", 9), std::nullopt);
    EXPECT_EQ(file.read("Velmora", "Lingua", "Inglese", 9), "Inglese");
    EXPECT_EQ(file.read("Velmora", "Lingua", "0123456789", 9), "012345678");
}

TEST(IniFileTest, WritingCreatesTheFileAndReadsBack) {
    TempDir dir;
    const IniFile file(dir / "Velmora.ini");
    ASSERT_TRUE(file.write("Velmora", {{"Lingua", "Italiano  "}, {"Percorso", "/w"}}));
    // The blanks after Italiano are written as given; they go only when the value is read.
    EXPECT_EQ(ReadBytes(dir / "Velmora.ini"), "[Velmora]\nLingua=Italiano  \nPercorso=/w\n");
    EXPECT_EQ(file.find("Velmora", "Lingua", 9), "Italiano");
}

// The section is matched in any case and its header stays as spelled. Percorso is replaced on its
// own line, with the key spelled as the caller gives it. Destinazione is new and goes after
// Extra=1, before the blank line that parts the section from [Last].
TEST(IniFileTest, WritingKeepsEveryOtherLine) {
    TempDir dir;
    WriteBytes(dir / "Velmora.ini",
               "; kept\n[Other]\nLingua=other\n\n[velmora]\nPERCORSO = /old\nExtra=1\n\n"
               "[Last]\nx=y\n");
    const IniFile file(dir / "Velmora.ini");
    ASSERT_TRUE(file.write("Velmora", {{"Percorso", "/new"}, {"Destinazione", "*"}}));
    EXPECT_EQ(ReadBytes(dir / "Velmora.ini"),
              "; kept\n[Other]\nLingua=other\n\n[velmora]\nPercorso=/new\nExtra=1\n"
              "Destinazione=*\n\n[Last]\nx=y\n");
}

// The file uses CR LF, so the added blank line, header and key must end the same way.
TEST(IniFileTest, NewSectionGoesAtTheEndAfterABlankLine) {
    TempDir dir;
    WriteBytes(dir / "Velmora.ini", "[Other]\r\nx=y\r\n");
    ASSERT_TRUE(IniFile(dir / "Velmora.ini").write("Velmora", "Lingua", "Inglese"));
    EXPECT_EQ(ReadBytes(dir / "Velmora.ini"),
              "[Other]\r\nx=y\r\n\r\n[Velmora]\r\nLingua=Inglese\r\n");
}

// The rest of the value is dropped; written out, it would be read back as a separate key.
TEST(IniFileTest, ValueStopsAtALineEnd) {
    TempDir dir;
    const IniFile file(dir / "Velmora.ini");
    ASSERT_TRUE(file.write("Velmora", "Percorso", "/a\nInjected=1"));
    EXPECT_EQ(ReadBytes(dir / "Velmora.ini"), "[Velmora]\nPercorso=/a\n");
}

// A write goes to Velmora.ini.tmp first and is then renamed over the file, so a failed rename must
// also remove the temporary.
TEST(IniFileTest, FailedWriteLeavesNoTemporaryAndTheFileUnchanged) {
    TempDir dir;
    // A folder where the file should be: the rename cannot replace it.
    std::filesystem::create_directory(dir / "Velmora.ini");
    EXPECT_FALSE(IniFile(dir / "Velmora.ini").write("Velmora", "Lingua", "Inglese"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Velmora.ini"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Velmora.ini.tmp"));

    // The parent folder does not exist and is not created: the write just reports failure.
    EXPECT_FALSE(IniFile(dir / "missing" / "Velmora.ini").write("Velmora", "Lingua", "x"));
}

TEST(IniFileTest, SuccessfulWriteLeavesNoTemporary) {
    TempDir dir;
    ASSERT_TRUE(IniFile(dir / "Velmora.ini").write("Velmora", "Lingua", "x"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Velmora.ini.tmp"));
}

}  // namespace
}  // namespace velmora
