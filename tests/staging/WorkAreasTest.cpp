// SPDX-License-Identifier: GPL-3.0-or-later
#include "staging/WorkAreas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/FaultInjector.h"
#include "base/FolderFiles.h"
#include "zip/MemberManifest.h"
#include "support/PacketBuilder.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::ReadZip;
using test::TempDir;
using test::WriteBytes;
using test::WriteZip;

using Files = std::map<std::string, std::string>;

// Every entry of a folder (scratch files too) with its bytes; folders as "<dir>".
Files Snapshot(const fs::path& folder) {
    Files files;
    // A missing folder gives the same empty map as an empty one, so a comparison of snapshots
    // cannot tell the two apart. A test that cares has to check fs::exists as well.
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // What the area's files were unpacked from: bookkeeping, not a file of the packet.
        if (entry.path() == MemberManifest::Path(folder)) continue;
        // The key is the bare file name in its own spelling, so KESTROVE.MIX and kestrove.mix
        // count as two entries and a wrongly cased result shows up as a difference. What lies
        // inside a subfolder is not looked at.
        files[entry.path().filename().string()] =
            entry.is_directory() ? "<dir>" : ReadBytes(entry.path());
    }
    return files;
}

// Adds to what the folder already holds: files that are not named in the map stay. A test that
// needs an exact content must start from a fresh TempDir.
void Fill(const fs::path& folder, const Files& files) {
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files) WriteBytes(folder / name, bytes);
}

// The armed fault is state shared by the whole process. Disarming in the destructor keeps a fault
// that was never reached, or a test left early by a failed ASSERT, from striking in a later case.
struct FaultGuard {
    FaultGuard(FaultPoint point, std::uint64_t nth) { FaultInjector::arm(point, nth); }
    ~FaultGuard() { FaultInjector::disarm(); }
};

// ---- Clearing --------------------------------------------------------------------------

TEST(WorkAreas, ClearRemovesWork1AndWork3AndNeverTouchesWork2) {
    // In these tests work1 is sourceArea(), work2 is destinationArea() and work3 is outputArea().
    struct Case {
        bool work1, work3, work2;
    };
    for (const Case c : {Case{true, true, true}, Case{false, false, true}, Case{true, false, true},
                         Case{false, true, false}, Case{false, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.work1 << c.work3 << c.work2);
        TempDir dir;
        WorkAreas areas(dir.path());
        if (c.work1) Fill(areas.sourceArea(), {{"kestrove.inf", "1"}, {"NEWFILES.BW", "1"}});
        if (c.work3) Fill(areas.outputArea(), {{"kestrove.mix", "3"}});
        // A subfolder besides the file: clearing has to remove the whole tree, since deleting
        // plain files alone would leave work3 standing.
        if (c.work3) fs::create_directories(areas.outputArea() / "leftover");
        if (c.work2) Fill(areas.destinationArea(), {{"KESTROVE.INF", "2"}, {"x.txt", "2"}});
        const auto work2 = Snapshot(areas.destinationArea());

        areas.clear();
        EXPECT_FALSE(fs::exists(areas.sourceArea()));
        EXPECT_FALSE(fs::exists(areas.outputArea()));
        // Checked apart from the snapshot, which is empty for a missing work2 and an empty one
        // alike. Where work2 was absent, clear() must not create it either.
        EXPECT_EQ(fs::exists(areas.destinationArea()), c.work2);
        EXPECT_EQ(Snapshot(areas.destinationArea()), work2);
    }
}

// Here work1 is a symbolic link to work2, so a removal that went through the link would delete the
// destination's files.
TEST(WorkAreas, ClearTakesALinkedWork1AwayWithoutFollowingIt) {
    TempDir dir;
    WorkAreas areas(dir.path());
    Fill(areas.destinationArea(), {{"KESTROVE.INF", "2"}});
    fs::create_directory_symlink(areas.destinationArea(), areas.sourceArea());
    areas.clear();
    // Plain fs::exists follows links and would also say no for a link left dangling.
    // symlink_status looks at the link itself, so this passes only when the link is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(areas.sourceArea())));
    EXPECT_EQ(Snapshot(areas.destinationArea()), (Files{{"KESTROVE.INF", "2"}}));
}

TEST(WorkAreas, PrepareEmptyAndCreateOutputArea) {
    TempDir dir;
    WorkAreas areas(dir.path());
    Fill(areas.sourceArea(), {{"old.inf", "earlier source"}, {"OLD.MIX", "x"}});
    // Starts from an area with files in it: the old source must go, yet the folder itself must be
    // there afterwards, unlike after clear().
    areas.prepareEmpty(areas.sourceArea());
    EXPECT_TRUE(fs::is_directory(areas.sourceArea()));
    EXPECT_TRUE(fs::is_empty(areas.sourceArea()));

    Fill(areas.outputArea(), {{"stale.mix", "x"}});
    EXPECT_TRUE(areas.createOutputArea());
    // fs::is_empty throws for a path that does not exist, so this line also fails if the stale
    // folder was removed but not made again.
    EXPECT_TRUE(fs::is_empty(areas.outputArea()));
}

// ---- Unpacking and checking ------------------------------------------------------------

TEST(WorkAreas, UnpackXtiBringsOnlyTheXtiWhateverItsCase) {
    for (const bool capitals : {false, true}) {
        SCOPED_TRACE(capitals);
        TempDir dir;
        // Declared before areas, whose callback holds a reference to it, so that it outlives every
        // call.
        int yields = 0;
        WorkAreas areas(dir.path(), [&] { ++yields; });
        test::PacketSpec spec;
        spec.capitals = capitals;
        spec.areas = {test::Area("1", 3)};
        spec.newFiles = std::vector<std::string>{"FILE.ZIP  A file"};
        test::WritePacketArchive(spec, dir / "kestrove.999");

        // The pattern stays in small letters in both rounds, so the round with KESTROVE.XTI passes
        // only if members are matched without regard to case. Nothing here makes work2 beforehand.
        EXPECT_TRUE(areas.unpack(dir / "kestrove.999", areas.destinationArea(), "*.xti"));
        // Compares the full list, so any other member of the packet that was unpacked along with
        // the .xti would fail the test. The name must also keep the archive's spelling.
        EXPECT_EQ(ListAreaFiles(areas.destinationArea()),
                  std::vector<std::string>{capitals ? "KESTROVE.XTI" : "kestrove.xti"});
        EXPECT_GE(yields, 1);
    }
}

TEST(WorkAreas, CheckPacketFilesCountsWithoutRegardToCase) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        // With an id, all four files must bear it as their whole base name, in any case. With
        // nullopt each extension is looked for by itself, so a.inf, b.mix, c.fti and d.dat pass
        // together.
        std::optional<std::string> packetId;
        bool valid;
    };
    // Just the four required files. There is no .xti among them, and the check still passes.
    const std::vector<std::string> capitals = {"KESTROVE.INF", "KESTROVE.MIX", "KESTROVE.FTI",
                                               "KESTROVE.DAT"};
    const Case cases[] = {
        {"capitals, by id", capitals, "kestrove", true},
        {"capitals, any name", capitals, std::nullopt, true},
        {"mixed case",
         {"kestrove.inf", "Kestrove.Mix", "KESTROVE.fti", "kEsTrOvE.DaT"},
         "KESTROVE",
         true},
        {"no .inf", {"kestrove.mix", "kestrove.fti", "kestrove.dat"}, "kestrove", false},
        {"no .mix", {"kestrove.inf", "kestrove.fti", "kestrove.dat"}, "kestrove", false},
        {"no .fti", {"kestrove.inf", "kestrove.mix", "kestrove.dat"}, std::nullopt, false},
        {"no .dat", {"kestrove.inf", "kestrove.mix", "kestrove.fti"}, std::nullopt, false},
        {"another name", {"other.inf", "other.mix", "other.fti", "other.dat"}, "kestrove", false},
        {"any name, split", {"a.inf", "b.mix", "c.fti", "d.dat"}, std::nullopt, true},
        {"id is a prefix only",
         {"kestrove1.inf", "kestrove1.mix", "kestrove1.fti", "kestrove1.dat"},
         "kestrove",
         false},
        {"empty", {}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::create_directory(dir / "area");
        for (const auto& name : c.files) WriteBytes(dir / "area" / name, "x");
        EXPECT_EQ(WorkAreas::checkPacketFiles(dir / "area", c.packetId), c.valid);
    }
    TempDir dir;
    // A folder that does not exist is a plain "no", not an exception.
    EXPECT_FALSE(WorkAreas::checkPacketFiles(dir / "missing", std::nullopt));
    fs::create_directories(dir / "area" / "kestrove.inf");  // a folder is no file
    // The other three files are real ones, so the folder named kestrove.inf is the sole reason for
    // the check to fail.
    for (const char* name : {"kestrove.mix", "kestrove.fti", "kestrove.dat"}) {
        WriteBytes(dir / "area" / name, "x");
    }
    EXPECT_FALSE(WorkAreas::checkPacketFiles(dir / "area", "kestrove"));
}

TEST(WorkAreas, ADestinationWhoseMembersBearAnotherNamePassesOnlyTheAnyNameCheck) {
    TempDir dir;
    WorkAreas areas(dir.path());
    test::PacketSpec spec;
    // The members are named after "other" while the archive is kestrove.999: the archive's file
    // name says nothing certain about the names inside.
    spec.id = "other";
    spec.areas = {test::Area("1", 2)};
    test::WritePacketArchive(spec, dir / "kestrove.999");
    areas.prepareEmpty(areas.destinationArea());
    EXPECT_TRUE(areas.unpack(dir / "kestrove.999", areas.destinationArea(), "*.*"));
    EXPECT_TRUE(WorkAreas::checkPacketFiles(areas.destinationArea(), std::nullopt));
    EXPECT_FALSE(WorkAreas::checkPacketFiles(areas.destinationArea(), "kestrove"));
}

TEST(WorkAreas, DestinationPresentWhenWork2HoldsAFile) {
    TempDir dir;
    WorkAreas areas(dir.path());
    EXPECT_FALSE(areas.destinationPresent());
    // Makes work2 and a folder within it in one go: neither the area's existence nor a subfolder
    // counts as a destination.
    fs::create_directories(areas.destinationArea() / "folder");
    EXPECT_FALSE(areas.destinationPresent());
    // One file is enough, whatever it is; the four files that checkPacketFiles wants are not
    // needed here.
    WriteBytes(areas.destinationArea() / "KESTROVE.XTI", "xx");
    EXPECT_TRUE(areas.destinationPresent());
}

// ---- Packing ---------------------------------------------------------------------------

TEST(WorkAreas, PackHoldsExactlyWork2AndUnpacksToTheSameBytes) {
    TempDir dir;
    int yields = 0;
    WorkAreas areas(dir.path(), [&] { ++yields; });
    test::PacketSpec spec;
    spec.capitals = true;
    spec.areas = {test::Area("1", 5), test::Area("2", 3)};
    spec.newFiles = std::vector<std::string>{"A.ZIP  new"};
    spec.extraFiles = {{"Bulletin.Txt", "a bulletin"}};
    test::WritePacketFolder(spec, areas.destinationArea());
    // An archive already in place, with different bytes for KESTROVE.INF: packing must replace it,
    // not keep its old member.
    WriteZip(dir / "kestrove.999", {{"KESTROVE.INF", "the packet as it was"}});
    const auto work2 = Snapshot(areas.destinationArea());

    ASSERT_TRUE(areas.pack(dir / "kestrove.999"));
    EXPECT_GE(yields, 1);
    Files packed;
    for (const auto& [name, bytes] : ReadZip(dir / "kestrove.999")) packed[name] = bytes;
    // Equality works both ways: no file of work2 may be missing, and nothing may be added.
    // Bulletin.Txt shows that a file outside the packet's own set goes in too, with its spelling
    // kept.
    EXPECT_EQ(packed, work2);

    // Unpacks into work1 so that work2 is not overwritten by the result it is compared with.
    areas.prepareEmpty(areas.sourceArea());
    EXPECT_TRUE(areas.unpack(dir / "kestrove.999", areas.sourceArea(), "*.*"));
    EXPECT_EQ(Snapshot(areas.sourceArea()), work2);
}

TEST(WorkAreas, PackThatFailsLeavesTheOldArchiveAndReportsIt) {
    struct Case {
        FaultPoint point;
        std::uint64_t nth;
    };
    // The second read and the second write fail after a first one went through, so packing is
    // already under way. For the rename it is the first one that fails.
    for (const auto [point, nth] :
         {Case{FaultPoint::Read, 2}, Case{FaultPoint::Write, 2}, Case{FaultPoint::Rename, 1}}) {
        SCOPED_TRACE(static_cast<int>(point));
        TempDir dir;
        WorkAreas areas(dir.path());
        test::PacketSpec spec;
        spec.areas = {test::Area("1", 4)};
        test::WritePacketFolder(spec, areas.destinationArea());
        WriteZip(dir / "kestrove.999", {{"kestrove.inf", "old"}});
        const auto before = ReadBytes(dir / "kestrove.999");
        {
            // The inner block ends the fault before the archive is read back for the comparison.
            FaultGuard fault(point, nth);
            const Status packed = areas.pack(dir / "kestrove.999");
            EXPECT_FALSE(packed);
            EXPECT_FALSE(packed.detail().empty());
        }
        EXPECT_EQ(ReadBytes(dir / "kestrove.999"), before);
    }
}

// ---- Putting results into work2 --------------------------------------------------------

const Files kWork2 = {{"KESTROVE.INF", "old inf"},
                      {"KESTROVE.MIX", "old mix"},
                      {"KESTROVE.FTI", "old fti"},
                      {"KESTROVE.DAT", "old dat"},
                      {"BULLETIN.TXT", "kept"}};
// There is no .dat among the merge's results, so the destination's own .dat has to survive the
// install.
const Files kMergeOutput = {{"kestrove.inf", "new inf"},
                            {"kestrove.mix", "new mix"},
                            {"kestrove.fti", "new fti"},
                            {"kestrove.xti", "new xti"},
                            {"newfiles.bw", "new list"}};
// A purge brings no .inf and no newfiles.bw: the old .inf stays, and no list may appear in work2.
const Files kPurgeOutput = {{"kestrove.mix", "new mix"},
                            {"kestrove.fti", "new fti"},
                            {"kestrove.xti", "new xti"},
                            {"kestrove.dat", "new dat"}};

TEST(WorkAreas, InstallMergeResultsCopiesUnderWork2sNames) {
    TempDir dir;
    WorkAreas areas(dir.path());
    Fill(areas.destinationArea(), kWork2);
    // Two spellings of one name: the exact one is used, the other goes.
    WriteBytes(areas.destinationArea() / "kestrove.mix", "a second spelling");
    Fill(areas.outputArea(), kMergeOutput);

    ASSERT_TRUE(areas.installMergeResults("kestrove"));
    // kestrove.inf lands on the present KESTROVE.INF. The .xti and the list have no counterpart in
    // work2 and take the capitals of the .inf. For the .mix, the spelling that equals the id
    // given, kestrove.mix, wins and KESTROVE.MIX is removed.
    EXPECT_EQ(Snapshot(areas.destinationArea()), (Files{{"KESTROVE.INF", "new inf"},
                                                        {"kestrove.mix", "new mix"},
                                                        {"KESTROVE.FTI", "new fti"},
                                                        {"KESTROVE.DAT", "old dat"},
                                                        {"KESTROVE.XTI", "new xti"},
                                                        {"NEWFILES.BW", "new list"},
                                                        {"BULLETIN.TXT", "kept"}}));
    // The merge copies, so its results are still in work3 afterwards; the purge below moves them.
    EXPECT_EQ(Snapshot(areas.outputArea()), kMergeOutput);
}

TEST(WorkAreas, InstallPurgeResultsMovesUnderWork2sNames) {
    TempDir dir;
    WorkAreas areas(dir.path());
    Fill(areas.destinationArea(), kWork2);
    Fill(areas.outputArea(), kPurgeOutput);

    // The id is in capitals while the results in work3 are in small letters, so they must be found
    // without regard to case.
    ASSERT_TRUE(areas.installPurgeResults("KESTROVE"));
    EXPECT_EQ(Snapshot(areas.destinationArea()), (Files{{"KESTROVE.INF", "old inf"},
                                                        {"KESTROVE.MIX", "new mix"},
                                                        {"KESTROVE.FTI", "new fti"},
                                                        {"KESTROVE.DAT", "new dat"},
                                                        {"KESTROVE.XTI", "new xti"},
                                                        {"BULLETIN.TXT", "kept"}}));
    EXPECT_TRUE(Snapshot(areas.outputArea()).empty());
}

// Fails the nth operation of each kind in turn until the install gets through: every
// failure must leave both areas exactly as they were.
TEST(WorkAreas, InstallThatFailsHalfWayLeavesWork2AsItWas) {
    struct Case {
        const char* what;
        const Files& output;
        bool merge;
    };
    for (const Case c : {Case{"merge", kMergeOutput, true}, Case{"purge", kPurgeOutput, false}}) {
        for (const FaultPoint point : {FaultPoint::Read, FaultPoint::Write, FaultPoint::Rename}) {
            int failures = 0;
            // Has no end condition of its own: it ends once nth is greater than the number of such
            // operations in an install. With five renames, rounds 1 to 5 would fail and round 6
            // would get through, leaving failures at 5.
            for (std::uint64_t nth = 1;; ++nth) {
                SCOPED_TRACE(testing::Message()
                             << c.what << " point " << static_cast<int>(point) << " #" << nth);
                TempDir dir;
                WorkAreas areas(dir.path());
                Fill(areas.destinationArea(), kWork2);
                Fill(areas.outputArea(), c.output);
                // Armed only once both areas are filled, and kept until the round ends, so undoing
                // a half-done install also runs under it.
                FaultGuard fault(point, nth);
                const Status installed = c.merge ? areas.installMergeResults("kestrove")
                                                 : areas.installPurgeResults("kestrove");
                if (installed) break;
                ++failures;
                EXPECT_EQ(Snapshot(areas.destinationArea()), kWork2);
                EXPECT_EQ(Snapshot(areas.outputArea()), c.output);
                // Stops the loop if the install never succeeds, which would otherwise go on
                // without end.
                ASSERT_LT(nth, 50u);
            }
            // Reads and writes happen only when copying (the merge), renames always.
            if (c.merge || point == FaultPoint::Rename) {
                // A purge has four results to put in place and a merge five, so fewer than four
                // failures would mean that the fault did not reach each of them. It also keeps the
                // loop from passing without having failed anything.
                EXPECT_GE(failures, 4) << c.what;
            }
        }
    }
}

TEST(WorkAreas, InstallWithAResultMissingChangesNothing) {
    TempDir dir;
    WorkAreas areas(dir.path());
    Fill(areas.destinationArea(), kWork2);
    Files output = kMergeOutput;
    // The other four results are present, so an install that put files in place one by one without
    // undoing them would leave work2 changed.
    output.erase("newfiles.bw");
    Fill(areas.outputArea(), output);
    EXPECT_FALSE(areas.installMergeResults("kestrove"));
    EXPECT_EQ(Snapshot(areas.destinationArea()), kWork2);
    EXPECT_EQ(Snapshot(areas.outputArea()), output);
}

// ---- Names -----------------------------------------------------------------------------

TEST(WorkAreas, PacketFileKeepsPresentNamesAndGivesNewOnesTheCaseOfTheInf) {
    struct Case {
        std::vector<std::string> files;
        const char* ext;
        const char* expected;
    };
    // A file already there wins over the case of the .inf, as in the second row. Otherwise the
    // .inf lends its base name, and the extension is capitals only if the .inf's own is:
    // Kestrove.INF gives Kestrove.XTI, Kestrove.Inf gives Kestrove.xti. An .inf of another packet
    // does not count, so OTHER.INF leaves the id and extension as passed in.
    const Case cases[] = {
        {{"KESTROVE.INF", "KESTROVE.MIX"}, ".mix", "KESTROVE.MIX"},
        {{"kestrove.inf", "KESTROVE.MIX"}, ".mix", "KESTROVE.MIX"},
        {{"KESTROVE.INF"}, ".xti", "KESTROVE.XTI"},
        {{"kestrove.inf"}, ".XTI", "kestrove.xti"},
        {{"Kestrove.Inf"}, ".xti", "Kestrove.xti"},
        {{"Kestrove.INF"}, ".xti", "Kestrove.XTI"},
        {{"OTHER.INF"}, ".xti", "kestrove.xti"},
        {{}, ".mix", "kestrove.mix"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        TempDir dir;
        fs::create_directory(dir / "area");
        for (const auto& name : c.files) WriteBytes(dir / "area" / name, "x");
        // The result is a path to use, not proof of a file: from the third row on, nothing of that
        // name exists in the folder.
        EXPECT_EQ(WorkAreas::packetFile(dir / "area", "kestrove", c.ext),
                  dir / "area" / c.expected);
    }
}

}  // namespace
}  // namespace velmora
