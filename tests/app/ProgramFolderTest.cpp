// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/TempDir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ProgramFolderTest, WritableExecutableFolderIsTheProgramFolder) {
    TempDir exe, data;
    EXPECT_EQ(ProgramFolder::Choose(exe.path() / "", data / "Velmora"), exe.path());
    EXPECT_FALSE(fs::exists(data / "Velmora"));
    EXPECT_FALSE(fs::exists(exe / ".velmora-write-probe"));
}

TEST(ProgramFolderTest, OtherwiseTheUserDataFolderIsCreated) {
    TempDir data;
    for (const fs::path& exe :
         {fs::path("/usr/bin"), fs::path("/usr/local/bin"), data / "missing", fs::path()}) {
        SCOPED_TRACE(exe.string());
        fs::remove_all(data / "share");
        EXPECT_EQ(ProgramFolder::Choose(exe, data / "share" / "Velmora"),
                  data / "share" / "Velmora");
        EXPECT_TRUE(fs::is_directory(data / "share" / "Velmora"));
    }
}

TEST(ProgramFolderTest, AnInstalledCopyInAWritablePrefixUsesTheUserDataFolder) {
    TempDir prefix, data;
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share" / "velmora");
    EXPECT_EQ(ProgramFolder::Choose(prefix / "bin", data / "Velmora"), data / "Velmora");
    EXPECT_FALSE(fs::exists(prefix / "bin" / "Velmora.ini"));
}

TEST(ProgramFolderTest, UserDataFolderFollowsXdgThenHome) {
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/x/data/");
        EXPECT_EQ(ProgramFolder::UserDataFolder(), fs::path("/x/data/Velmora"));
    }
    ScopedEnv home("HOME", "/home/someone");
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/path"}) {
        ScopedEnv xdg("XDG_DATA_HOME", unusable);
        EXPECT_EQ(ProgramFolder::UserDataFolder(), fs::path("/home/someone/.local/share/Velmora"));
    }
}

TEST(ProgramFolderTest, ExecutableFolderIsThisTestsFolder) {
    const auto folder = ProgramFolder::ExecutableFolder();
    EXPECT_TRUE(fs::exists(folder / "test_app"));
}

TEST(ProgramFolderTest, HelpIsLookedForBesideTheProgramThenInTheInstalledDataFolder) {
    EXPECT_EQ(ProgramFolder::HelpFolders("/home/u/.local/share/Velmora", "/usr/bin"),
              (std::vector<fs::path>{"/home/u/.local/share/Velmora", "/usr/share/velmora"}));
    EXPECT_EQ(ProgramFolder::HelpFolders("/p", ""), std::vector<fs::path>{"/p"});
}

TEST(ProgramFolderTest, TidyDropsDotsAndTheTrailingSeparator) {
    EXPECT_EQ(ProgramFolder::Tidy("/a/./b/../c/"), fs::path("/a/c"));
    EXPECT_EQ(ProgramFolder::Tidy("/"), fs::path("/"));
}

}  // namespace
}  // namespace velmora
