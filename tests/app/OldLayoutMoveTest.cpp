// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OldLayoutMove.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <string>

#include "staging/RunLock.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Every file under the folder, by its path inside it, with its bytes.
std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> files;
    // A missing folder gives the same empty map as an empty one; iterating over it would throw.
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Folders are left out, so an empty one such as work1 needs a check of its own.
        if (entry.is_regular_file()) {
            // Keys relative to the folder let a map of the old place be compared directly with one
            // of the new.
            files[fs::relative(entry.path(), folder).string()] = ReadBytes(entry.path());
        }
    }
    return files;
}

// An old program folder next to new settings and state folders that exist but are empty, all under
// one temporary root.
struct Layout {
    // Must stay the first member: the paths below are initialised from it, in order of
    // declaration.
    TempDir root;
    fs::path old = root / "share" / "Velmora";
    ProgramPlaces places{root / "config" / "velmora", root / "state" / "velmora"};

    Layout() {
        fs::create_directories(places.settings);
        fs::create_directories(places.state);
        fs::create_directories(old / "work1");
        fs::create_directories(old / "work2" / "deep");
        // The trailing spaces and CRLF line ends show whether the file is moved byte for byte or
        // written anew.
        WriteBytes(old / "Velmora.ini", "[Velmora]\r\nLingua=Italiano  \r\n");
        WriteBytes(old / "work2" / "KESTROVE.INF", std::string(1550, 'i'));
        WriteBytes(old / "work2" / "KESTROVE.DAT", "texts");
        WriteBytes(old / "work2" / "deep" / "kept.txt", "kept");
    }
};

TEST(OldLayoutMoveTest, AnOldLayoutMovesWholeAndOnlyOnce) {
    Layout l;
    const auto before = Files(l.old);
    const auto moved = OldLayoutMove::Run(l.old, l.places);
    EXPECT_EQ(moved.moved, (std::vector<std::string>{"Velmora.ini", "work1", "work2"}));
    EXPECT_TRUE(moved.kept.empty());
    EXPECT_TRUE(moved.failed.empty());
    EXPECT_FALSE(fs::exists(l.old));  // nothing left behind, nor the old program lock

    EXPECT_EQ(ReadBytes(l.places.settings / "Velmora.ini"), before.at("Velmora.ini"));
    EXPECT_TRUE(fs::is_directory(l.places.state / "work1"));
    auto after = Files(l.places.state);
    // The old folder is split over two places; adding the settings file to the state folder's map
    // makes it comparable with the single map taken before.
    after["Velmora.ini"] = ReadBytes(l.places.settings / "Velmora.ini");
    EXPECT_EQ(after, before);

    // A second start finds nothing to move and changes nothing.
    const auto again = OldLayoutMove::Run(l.old, l.places);
    EXPECT_TRUE(again.moved.empty());
    EXPECT_TRUE(again.kept.empty());
    // Four files before, less Velmora.ini, which went to the settings folder: three remain here.
    EXPECT_EQ(Files(l.places.state).size(), before.size() - 1);
}

TEST(OldLayoutMoveTest, ANameTakenInTheNewPlaceIsNeverOverwritten) {
    Layout l;
    // The name differs from the old file's only in case, and that is enough to count as taken.
    WriteBytes(l.places.settings / "VELMORA.INI", "[Velmora]\r\nLingua=Inglese\r\n");
    fs::create_directories(l.places.state / "work2");
    WriteBytes(l.places.state / "work2" / "new.txt", "new");
    const auto moved = OldLayoutMove::Run(l.old, l.places);
    // Entries are decided one by one: a taken name holds back itself, not the free ones.
    EXPECT_EQ(moved.moved, std::vector<std::string>{"work1"});
    EXPECT_EQ(moved.kept, (std::vector<std::string>{"Velmora.ini", "work2"}));
    // Both sides as they were: the new ones untouched, the old ones still in the old folder.
    EXPECT_EQ(
        Files(l.places.settings),
        (std::map<std::string, std::string>{{"VELMORA.INI", "[Velmora]\r\nLingua=Inglese\r\n"}}));
    EXPECT_EQ(Files(l.places.state / "work2"),
              (std::map<std::string, std::string>{{"new.txt", "new"}}));
    EXPECT_EQ(ReadBytes(l.old / "Velmora.ini"), "[Velmora]\r\nLingua=Italiano  \r\n");
    // A folder whose name is taken stays behind whole; its files are not mixed into the new one,
    // even where their own names are free.
    EXPECT_EQ(Files(l.old / "work2").size(), 3u);
}

TEST(OldLayoutMoveTest, AnEarlierWindowStillRunningKeepsItsFolder) {
    Layout l;
    RunLock::Outcome outcome = RunLock::Outcome::Failed;
    // The lock is shared within a process: a child holds it as the other window would, and
    // says so once it does (its lock file may be there a moment before the lock is taken).
    int held[2];
    ASSERT_EQ(::pipe(held), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // Kept in a named variable so that it lives through the pause below, until the parent
        // kills the child.
        const auto lock =
            RunLock::Acquire(RunLock::ForProgramFolder(l.old), RunLock::Wait::No, outcome);
        const char byte = 'h';
        // Leaves with _exit so that the forked copy of the test program runs none of the parent's
        // exit handlers.
        if (::write(held[1], &byte, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ::close(held[1]);
    char byte = 0;
    // Blocks until the child has written. The parent's own write end is closed by now, so a child
    // that dies early gives 0 here and a failed check instead of an endless wait.
    ASSERT_EQ(::read(held[0], &byte, 1), 1);
    ::close(held[0]);
    // Has to run while the child is still alive, as its death would release the lock.
    const auto moved = OldLayoutMove::Run(l.old, l.places);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Busy is told apart from having nothing to move, and the old folder stays complete.
    EXPECT_TRUE(moved.busy);
    EXPECT_TRUE(moved.moved.empty());
    EXPECT_TRUE(fs::exists(l.old / "Velmora.ini"));
    EXPECT_FALSE(fs::exists(l.places.state / "work2"));
}

TEST(OldLayoutMoveTest, NoOldFolderOrTheSameFolderIsLeftAlone) {
    TempDir root;
    EXPECT_TRUE(OldLayoutMove::Run(root / "absent", {root / "c", root / "s"}).moved.empty());
    WriteBytes(root / "Velmora.ini", "x");
    // Old, settings and state are one folder here, so every name is already in its place and must
    // not be reported as moved.
    const auto same = OldLayoutMove::Run(root.path(), {root.path(), root.path()});
    EXPECT_TRUE(same.moved.empty());
    EXPECT_EQ(ReadBytes(root / "Velmora.ini"), "x");
}

}  // namespace
}  // namespace velmora
