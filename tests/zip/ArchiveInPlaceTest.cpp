// SPDX-License-Identifier: GPL-3.0-or-later
// A new archive replaces only the archive it was staged from, and through a link replaces
// the file the link leads to.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/PacketBuilder.h"
#include "support/TempDir.h"
#include "zip/ArchiveControl.h"
#include "zip/ArchiveStamp.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;
using test::WriteZip;

// Sets the file's modification time back to the whole second it had.
void TimeSetBack(const fs::path& file, const struct stat& before) {
    // utimensat takes the access time first, then the modification time. With the nanoseconds at
    // zero, a later call given a stat of the stamped archive restores exactly the time the stamp
    // saw.
    const timespec times[2] = {before.st_atim, {before.st_mtim.tv_sec, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// Each case stamps an archive, disturbs it, then packs over it. A refusal must report Changed and
// leave whatever the disturbance left.
TEST(ArchiveInPlace, OnlyTheArchiveStampedMayBeReplaced) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> meanwhile;  // done to the archive after the stamp
        bool replaced;
    };
    const std::vector<Case> cases = {
        {"left alone", [](const fs::path&) {}, true},
        {"another archive renamed into place",
         [](const fs::path& a) {
             // Built under a second name and renamed, so the path leads to a different inode
             // although "newer" is as long as "older". The time is not set back here.
             WriteZip(a.string() + ".new", {{"p.dat", "newer"}});
             fs::rename(a.string() + ".new", a);
         },
         false},
        {"rewritten in place, its time set back",
         [](const fs::path& a) {
             // Taken before the rewrite, which would move the time that has to be restored.
             struct stat before {};
             ASSERT_EQ(::stat(a.c_str(), &before), 0);
             // The second member makes the archive longer, so its size differs even with the time
             // restored.
             WriteZip(a, {{"p.dat", "older"}, {"p.xti", "xx"}});
             TimeSetBack(a, before);
         },
         false},
        {"a member's content changed, same size and time",
         [](const fs::path& a) {
             struct stat before {};
             ASSERT_EQ(::stat(a.c_str(), &before), 0);
             // Five bytes under the same name, as before: the size and time agree, and the
             // member's CRC is what differs.
             WriteZip(a, {{"p.dat", "OLDER"}});
             TimeSetBack(a, before);
         },
         false},
        {"removed", [](const fs::path& a) { fs::remove(a); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::create_directory(dir / "area");
        WriteBytes(dir / "area" / "p.dat", "merged");
        const fs::path archive = dir / "p.zip";
        WriteZip(archive, {{"p.dat", "older"}});
        // Its time back to a whole second, so that only size, inode or CRCs can tell.
        struct stat st {};
        ASSERT_EQ(::stat(archive.c_str(), &st), 0);
        TimeSetBack(archive, st);
        const auto stamp = TakeArchiveStamp(archive);
        // An empty stamp would mean that no archive is expected, and the "removed" case would then
        // be allowed to pack.
        ASSERT_TRUE(stamp);
        c.meanwhile(archive);
        // Empty stands for a missing archive, so the comparison after the pack also catches a
        // removed one being created again.
        const std::string there = fs::exists(archive) ? ReadBytes(archive) : "";

        ArchiveControl control;
        control.setArchive(archive);
        control.setFolder(dir / "area");
        control.setFileSpec("*.*");
        control.setInPlace(ArchiveInPlace::Exactly(stamp));
        const Status packed = control.setAction(ArchiveControl::Action::Add);
        EXPECT_EQ(packed.ok(), c.replaced) << packed.detail();
        // A successful pack has rewritten the archive, so the checks below hold for refusals only.
        if (c.replaced) continue;
        EXPECT_EQ(packed.cause(), Status::Cause::Changed);
        EXPECT_EQ(fs::exists(archive) ? ReadBytes(archive) : "", there);
        // The iterator does not descend: "area" counts as one entry and the archive, unless
        // removed, as the second.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
                  there.empty() ? 1 : 2)
            << "a scratch archive is left";
    }
}

TEST(ArchiveInPlace, WhereNoneWasOneThatAppearsIsNotReplaced) {
    TempDir dir;
    fs::create_directory(dir / "area");
    WriteBytes(dir / "area" / "p.dat", "merged");
    const fs::path archive = dir / "p.zip";
    ArchiveControl control;
    control.setArchive(archive);
    control.setFolder(dir / "area");
    control.setFileSpec("*.*");
    // No stamp means the path must still be free when the pack runs, not when this is set.
    control.setInPlace(ArchiveInPlace::Exactly(std::nullopt));
    WriteZip(archive, {{"p.dat", "downloaded"}});
    EXPECT_EQ(control.setAction(ArchiveControl::Action::Add).cause(), Status::Cause::Changed);
    // With the path free again the same control packs, so the earlier refusal does not stick.
    fs::remove(archive);
    EXPECT_TRUE(control.setAction(ArchiveControl::Action::Add));
}

TEST(ArchiveInPlace, AnArchiveReachedThroughALinkIsReplacedWhereTheLinkLeads) {
    TempDir dir;
    fs::create_directories(dir / "area");
    fs::create_directories(dir / "packets");
    WriteBytes(dir / "area" / "p.dat", "merged");
    WriteZip(dir / "packets" / "p.zip", {{"p.dat", "older"}});
    // A relative target is resolved from the link's own directory, not from the working directory.
    fs::create_symlink("packets/p.zip", dir / "link.zip");
    ArchiveControl control;
    control.setArchive(dir / "link.zip");
    control.setFolder(dir / "area");
    control.setFileSpec("*.*");
    control.setInPlace(ArchiveInPlace::Exactly(TakeArchiveStamp(dir / "link.zip")));
    ASSERT_TRUE(control.setAction(ArchiveControl::Action::Add));
    // Renaming a new archive onto the link's path would have put a regular file in place of the
    // link.
    EXPECT_TRUE(fs::is_symlink(dir / "link.zip"));
    EXPECT_EQ(test::ReadZip(dir / "packets" / "p.zip"),
              (std::vector<std::pair<std::string, std::string>>{{"p.dat", "merged"}}));
}

}  // namespace
}  // namespace velmora
