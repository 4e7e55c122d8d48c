// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/FolderFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/NameCase.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using test::TempDir;
using test::WriteBytes;

namespace fs = std::filesystem;

TEST(NameCase, LettersFoldAndNothingElse) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // Each pair goes through both the comparison and the folding, which must agree. A name that is
    // only a prefix of the other, or has a trailing blank, is a different name.
    const Case cases[] = {
        {"KESTROVE.INF", "kestrove.inf", true},
        {"Kestrove.Inf", "kESTROVE.iNF", true},
        {"", "", true},
        {"kestrove.inf", "kestrove.in", false},
        {"kestrove.inf", "kestrove.inf ", false},
        {"[", "{", false},  // 0x5B and 0x7B differ only in the case bit: not letters
        {"@", "`", false},
        {"\xE9", "\xC9", false},  // bytes above 0x7F stand for themselves
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(FoldCase(c.a) == FoldCase(c.b), c.equal) << c.a << " / " << c.b;
        // Names that compare equal must also tie in the ordering: neither may come before the
        // other, or a sorted search would treat them as two names.
        if (c.equal) {
            EXPECT_FALSE(LessIgnoringCase(c.a, c.b));
            EXPECT_FALSE(LessIgnoringCase(c.b, c.a));
        }
    }
    // Plain byte order would put 'B' (0x42) before 'a' (0x61); with case ignored, a comes before
    // b.
    EXPECT_TRUE(LessIgnoringCase("a.txt", "B.TXT"));
    // Once folded, the first name is a prefix of the second, and the shorter one comes first.
    EXPECT_TRUE(LessIgnoringCase("KESTROVE", "kestrove.999"));
}

// What a folder holds for a lookup: a file, a folder, a link to a file elsewhere, a link that
// leads nowhere, or one of our scratch files (a file named as one).
enum class Kind { File, Folder, Link, DanglingLink };
// The kind defaults to a file, so most cases need to give only a name.
struct Entry {
    const char* name;
    Kind kind = Kind::File;
};

// The folder is made even when there are no entries. Entries may differ only in case, so the cases
// need a file system that tells such names apart.
void Make(const fs::path& folder, const fs::path& outside, const std::vector<Entry>& entries) {
    fs::create_directories(folder);
    for (const auto& e : entries) {
        switch (e.kind) {
            case Kind::File:
                WriteBytes(folder / e.name, e.name);
                break;
            case Kind::Folder:
                fs::create_directory(folder / e.name);
                break;
            case Kind::Link:
                // Creating a link does not check its target, so the caller must write the outside
                // file first if the link is to lead to one.
                fs::create_symlink(outside, folder / e.name);
                break;
            case Kind::DanglingLink:
                // The target is a name that no case creates, which keeps the link dangling.
                fs::create_symlink(folder / "nowhere", folder / e.name);
                break;
        }
    }
}

TEST(FolderFiles, OneRuleForLinksScratchNamesAndSpellings) {
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        const char* name;
        // This is the spelling on disk, not the one asked for.
        std::optional<std::string> found;
        std::vector<std::string> others;  // OtherSpellings(name)
    };
    // Capitals sort before small letters in byte order: KESTROVE.Inf precedes Kestrove.inf because
    // 'E' (0x45) is below 'e' (0x65). The other spellings leave out the exact one but include the
    // file found when it is spelled differently. Links, folders and scratch names appear in
    // neither answer.
    const std::vector<Case> cases = {
        {"exact spelling", {{"kestrove.inf"}}, "kestrove.inf", "kestrove.inf", {}},
        {"another spelling", {{"KESTROVE.INF"}}, "kestrove.inf", "KESTROVE.INF", {"KESTROVE.INF"}},
        {"the exact spelling wins over one earlier in byte order",
         {{"KESTROVE.INF"}, {"Kestrove.inf"}, {"kestrove.inf"}},
         "kestrove.inf",
         "kestrove.inf",
         {"KESTROVE.INF", "Kestrove.inf"}},
        {"without the exact spelling, the first in byte order",
         {{"kestrove.INF"}, {"Kestrove.inf"}, {"KESTROVE.Inf"}},
         "kestrove.inf",
         "KESTROVE.Inf",
         {"KESTROVE.Inf", "Kestrove.inf", "kestrove.INF"}},
        {"a folder is no file", {{"kestrove.inf", Kind::Folder}}, "kestrove.inf", std::nullopt, {}},
        {"a link is no file, even to one",
         {{"kestrove.inf", Kind::Link}, {"KESTROVE.INF", Kind::DanglingLink}},
         "kestrove.inf",
         std::nullopt,
         {}},
        {"a link of the exact spelling leaves the file of another",
         {{"kestrove.inf", Kind::Link}, {"KESTROVE.INF"}},
         "kestrove.inf",
         "KESTROVE.INF",
         {"KESTROVE.INF"}},
        {"a scratch file is never found", {{".velmora-x.p"}}, ".velmora-x.p", std::nullopt, {}},
        {"nor when asked for in another spelling",
         {{".velmora-x.p"}},
         ".VELMORA-X.P",
         std::nullopt,
         {}},
        {"a hidden name that is not ours is a file", {{".bull"}}, ".BULL", ".bull", {".bull"}},
        {"nothing of the name", {{"kestrove.mix"}}, "kestrove.inf", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // The target of the links really exists, so a lookup that followed them would find a file
        // and fail the case.
        WriteBytes(dir / "outside", "not in the folder");
        Make(dir / "area", dir / "outside", c.entries);
        EXPECT_EQ(FindAreaFile(dir / "area", c.name), c.found);
        // No case holds "other". Its empty answer must keep its place, so that answers can be
        // matched to names by position.
        EXPECT_EQ(FindAreaFiles(dir / "area", {"other", c.name}),
                  (std::vector<std::optional<std::string>>{std::nullopt, c.found}));
        EXPECT_EQ(OtherSpellings(dir / "area", c.name), c.others);
        // The list holds exactly what the lookup can find.
        std::vector<std::string> listed;
        for (const auto& e : c.entries) {
            if (e.kind == Kind::File && !IsScratchName(e.name)) listed.push_back(e.name);
        }
        // The cases list their entries in mixed order, while the listing is expected in byte
        // order.
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(ListAreaFiles(dir / "area"), listed);
    }
}

TEST(FolderFiles, AMissingFolderHoldsNothing) {
    TempDir dir;
    // A folder that does not exist gives empty answers, the same as one without files, and no
    // exception.
    EXPECT_TRUE(ListAreaFiles(dir / "absent").empty());
    EXPECT_EQ(FindAreaFile(dir / "absent", "kestrove.inf"), std::nullopt);
    EXPECT_TRUE(OtherSpellings(dir / "absent", "kestrove.inf").empty());
}

TEST(FolderFiles, SeveralNamesInOneReading) {
    TempDir dir;
    Make(dir / "area", dir / "outside",
         {{"KESTROVE.MIX"}, {"Kestrove.MIX"}, {"kestrove.DAT"}, {"NEWFILES.BW"}, {"newfiles.bw"}});
    // Answers follow the order of the request. The .mix is asked for twice: "kestrove.mix" has no
    // exact match and gets the first in byte order, "KESTROVE.MIX" matches exactly, and both lead
    // to the same file. For newfiles.bw the exact spelling wins over the capitals.
    EXPECT_EQ(FindAreaFiles(dir / "area", {"kestrove.mix", "kestrove.dat", "newfiles.bw",
                                           "kestrove.inf", "KESTROVE.MIX"}),
              (std::vector<std::optional<std::string>>{
                  "KESTROVE.MIX", "kestrove.DAT", "newfiles.bw", std::nullopt, "KESTROVE.MIX"}));
}

}  // namespace
}  // namespace velmora
