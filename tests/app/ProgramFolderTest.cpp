// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramFolder.h"

#include <gtest/gtest.h>

#include <string>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

using test::ScopedEnv;

// Where a copy keeps its settings and work areas, by what lies beside its executable.
TEST(ProgramFolderTest, PortableOnlyWithASettingsFileBesideItOrInABuildTree) {
    struct Case {
        const char* what;
        const char* settingsFile;  // written beside the executable; null: none
        // The folder under test is tree/src/gui, so two folders up is tree, where the cache file
        // goes.
        bool buildTree;            // a CMakeCache.txt two folders up
        bool readOnly;
        bool portable;
    };
    // The first and last rows are the ones that must not be portable: being writable is not enough
    // without a settings file or build tree, and a settings file is not enough when the folder
    // cannot be written. The upper-case row matters on a file system that tells case apart, where
    // VELMORA.INI is a different file name.
    const Case cases[] = {
        {"a writable folder alone (~/bin)", nullptr, false, false, false},
        {"Velmora.ini beside it", "Velmora.ini", false, false, true},
        {"VELMORA.INI beside it", "VELMORA.INI", false, false, true},
        {"the build tree", nullptr, true, false, true},
        {"Velmora.ini in a folder that cannot be written", "Velmora.ini", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir root;
        const fs::path exe = root / "tree" / "src" / "gui";
        fs::create_directories(exe);
        if (c.settingsFile) test::WriteBytes(exe / c.settingsFile, "[Velmora]\r\n");
        if (c.buildTree) test::WriteBytes(root / "tree" / "CMakeCache.txt", "");
        if (c.readOnly) fs::permissions(exe, fs::perms::owner_write, fs::perm_options::remove);
        if (c.readOnly && ProgramFolder::IsWritable(exe)) continue;  // root writes anywhere
        // Both folders lie under the temporary root and do not exist yet, so the checks below can
        // tell whether Choose created them.
        const ProgramPlaces user{root / "config" / "velmora", root / "state" / "velmora"};
        // The added slash makes a path that compares unequal to exe, because std::filesystem
        // counts a trailing separator as an extra empty element. The portable rows therefore pass
        // only if Choose drops it.
        const ProgramPlaces chosen = ProgramFolder::Choose(exe.string() + "/", user);
        if (c.portable) {
            EXPECT_EQ(chosen.settings, exe);
            EXPECT_EQ(chosen.state, exe);
            // A portable copy must leave no empty folders behind in the user's configuration.
            EXPECT_FALSE(fs::exists(root / "config"));
            EXPECT_FALSE(fs::exists(root / "state"));
        } else {
            EXPECT_EQ(chosen.settings, user.settings);
            EXPECT_EQ(chosen.state, user.state);
            EXPECT_TRUE(fs::is_directory(user.settings));
            EXPECT_TRUE(fs::is_directory(user.state));
        }
        // Trying whether the folder can be written must leave nothing in it, whichever places were
        // chosen.
        EXPECT_FALSE(fs::exists(exe / ".velmora-write-probe"));
        // Entries of a folder without write permission cannot be removed by an ordinary user, so
        // the permission is given back before the temporary tree goes.
        fs::permissions(exe, fs::perms::owner_all, fs::perm_options::add);
    }
}

TEST(ProgramFolderTest, AnInstalledCopyUsesTheUserFolders) {
    TempDir prefix, user;
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share" / "velmora");
    // Four folders that must all lead to the user's places: a bin with share/velmora next to it,
    // the system's own, one that does not exist, and an empty path.
    for (const fs::path& exe :
         {prefix / "bin", fs::path("/usr/bin"), prefix / "missing", fs::path()}) {
        SCOPED_TRACE(exe.string());
        const ProgramPlaces chosen = ProgramFolder::Choose(exe, {user / "c", user / "s"});
        EXPECT_EQ(chosen.settings, user / "c");
        EXPECT_EQ(chosen.state, user / "s");
    }
    EXPECT_FALSE(fs::exists(prefix / "bin" / "Velmora.ini"));
}

// As QStandardPaths reads them: an absolute value, else the default under $HOME.
TEST(ProgramFolderTest, UserFoldersFollowXdgThenHome) {
    ScopedEnv home("HOME", "/home/someone");
    {
        ScopedEnv config("XDG_CONFIG_HOME", "/x/config/");
        ScopedEnv state("XDG_STATE_HOME", "/x/state");
        ScopedEnv data("XDG_DATA_HOME", "/x/data/");
        EXPECT_EQ(ProgramFolder::ConfigFolder(), fs::path("/x/config/velmora"));
        EXPECT_EQ(ProgramFolder::StateFolder(), fs::path("/x/state/velmora"));
        EXPECT_EQ(ProgramFolder::OldUserDataFolder(), fs::path("/x/data/Velmora"));
    }
    // The cast gives the braced list one element type: a bare nullptr beside string literals would
    // not compile. A null value stands for an unset variable.
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/path"}) {
        SCOPED_TRACE(unusable ? unusable : "(unset)");
        ScopedEnv config("XDG_CONFIG_HOME", unusable);
        ScopedEnv state("XDG_STATE_HOME", unusable);
        ScopedEnv data("XDG_DATA_HOME", unusable);
        EXPECT_EQ(ProgramFolder::ConfigFolder(), fs::path("/home/someone/.config/velmora"));
        EXPECT_EQ(ProgramFolder::StateFolder(), fs::path("/home/someone/.local/state/velmora"));
        EXPECT_EQ(ProgramFolder::OldUserDataFolder(),
                  fs::path("/home/someone/.local/share/Velmora"));
    }
}

TEST(ProgramFolderTest, ExecutableFolderIsThisTestsFolder) {
    const auto folder = ProgramFolder::ExecutableFolder();
    // Ties the test to the name of its own binary: renaming the test_app target breaks it.
    EXPECT_TRUE(fs::exists(folder / "test_app"));
}

TEST(ProgramFolderTest, HelpIsLookedForBesideTheProgramThenInTheInstalledDataFolder) {
    EXPECT_EQ(
        ProgramFolder::HelpFolders("/home/u/.local/state/velmora", "/usr/bin"),
        (std::vector<fs::path>{"/home/u/.local/state/velmora", "/usr/bin", "/usr/share/velmora"}));
    // With no program folder known, only the first folder is left; no share folder is derived from
    // an empty path.
    EXPECT_EQ(ProgramFolder::HelpFolders("/p", ""), std::vector<fs::path>{"/p"});
    // A copy in ~/bin: beside it, under its prefix, then where the build installs the help;
    // each folder once.
    EXPECT_EQ(ProgramFolder::HelpFolders("/home/u/.local/state/velmora", "/home/u/bin",
                                         "/usr/share/velmora"),
              (std::vector<fs::path>{"/home/u/.local/state/velmora", "/home/u/bin",
                                     "/home/u/share/velmora", "/usr/share/velmora"}));
    // Four candidates shrink to two: the first two arguments are the same folder, and the share
    // folder derived from /opt/v is /opt/share/velmora, which equals the last argument once its
    // trailing slash is dropped.
    EXPECT_EQ(ProgramFolder::HelpFolders("/opt/v", "/opt/v", "/opt/share/velmora/"),
              (std::vector<fs::path>{"/opt/v", "/opt/share/velmora"}));
}

TEST(ProgramFolderTest, TidyDropsDotsAndTheTrailingSeparator) {
    EXPECT_EQ(ProgramFolder::Tidy("/a/./b/../c/"), fs::path("/a/c"));
    // The root's only separator is the whole path, so it must survive the trimming.
    EXPECT_EQ(ProgramFolder::Tidy("/"), fs::path("/"));
}

}  // namespace
}  // namespace velmora
