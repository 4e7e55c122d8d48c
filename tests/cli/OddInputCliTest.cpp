// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli on odd and hostile input: paths that cannot be resolved, the same file under
// several names, a destination without a dot, a scratch folder that fills up, and the exit
// status of a merge that refused some sources.

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CliRunner.h"
#include "PacketFixtures.h"
#include "support/PacketBuilder.h"
#include "support/PacketReader.h"
#include "support/TempDir.h"
#include "support/TinyTmpfs.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::Quoted;
using test::ReadBytes;
using test::RunCli;

// Builds a packet with only the id and areas set, leaving the rest at PacketSpec's defaults. The
// default id is the one the kestrove.* file names carry. Passing another makes a packet whose
// inside disagrees with its name, which is how these tests get a source that merge refuses.
test::PacketSpec Packet(std::vector<test::AreaSpec> areas, std::string id = "kestrove") {
    test::PacketSpec spec;
    spec.id = std::move(id);
    spec.areas = std::move(areas);
    return spec;
}

// Sums the totals in the area records, so it tells what the packet claims to hold; DescribeAll,
// used further down, lists the messages themselves. The id is that of the packet inside the
// archive, not the archive's file name.
int MessagesIn(const fs::path& archive, const std::string& id = "kestrove") {
    int total = 0;
    for (const auto& group : test::ReadPacketArchive(archive, id).groups) {
        total += group.record.totalMessages();
    }
    return total;
}

// Puts the unresolvable path in each place a command takes one: as merge's destination, as its
// source, and as the packet of purge, check and info.
TEST(CliOddInput, APathThatCannotBeResolvedExitsOneWithTheReason) {
    test::TempDir dir;
    test::WritePacketArchive(Packet({test::Area("1", 3)}), dir / "kestrove.999");
    // The link's target is its own name, so it points at itself and resolving a path through it
    // fails with too many levels of links. That differs from a file that is merely absent.
    fs::create_symlink("loop", dir / "loop");
    const auto good = Quoted(dir / "kestrove.999");
    const auto looped = Quoted(dir / "loop" / "k.999");
    // Both merges pair the looped path with a good packet, so the path is the only thing that can
    // fail.
    for (const auto& arguments :
         {"merge " + looped + " " + good, "merge " + good + " " + looped,
          "purge --yes " + looped + " 30", "check " + looped, "info " + looped}) {
        SCOPED_TRACE(arguments);
        const auto before = ReadBytes(dir / "kestrove.999");
        const auto run = RunCli(arguments);
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        // The message has to name the path as given, followed by a colon and the reason.
        EXPECT_NE(run.err.find("loop/k.999: "), std::string::npos) << run.err;
        // The C++ runtime prints "terminate called..." when an exception escapes, so this word
        // would mean the path error was not caught and reported.
        EXPECT_EQ(run.err.find("terminate"), std::string::npos) << run.err;
        EXPECT_EQ(ReadBytes(dir / "kestrove.999"), before);
    }
}

// Pins down three exit statuses: 0 when every source was merged, 3 when some were merged and some
// refused, 1 when none was merged. Scripts that call velmora-cli can tell a partial merge from a
// failed one only by this.
TEST(CliOddInput, ExitStatusTellsWhetherEverySourceWasMerged) {
    struct Case {
        const char* what;
        std::vector<std::string> sources;
        int status;
        int messages;  // in DEST afterwards
    };
    // The expected counts are sums of what the loop below writes: DEST holds 3, mo1 brings 2, tu1
    // brings 4, and a refused source adds nothing. The first case thus ends at 9 and the third,
    // where DEST is named as its own source, at 7.
    const Case cases[] = {
        {"every source merged", {"kestrove.mo1", "kestrove.tu1"}, 0, 3 + 2 + 4},
        {"one refused, one merged", {"kestrove.mo1", "kestrove.we1"}, 3, 3 + 2},
        {"DEST itself refused, one merged", {"kestrove.999", "kestrove.tu1"}, 3, 3 + 4},
        {"every source refused", {"kestrove.we1"}, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder because a merge changes DEST; a shared one would carry
        // messages from one case to the next.
        test::TempDir dir;
        test::WritePacketArchive(Packet({test::Area("1", 3)}), dir / "kestrove.999");
        test::WritePacketArchive(Packet({test::Area("2", 2)}), dir / "kestrove.mo1");
        test::WritePacketArchive(Packet({test::Area("3", 4)}), dir / "kestrove.tu1");
        // The name fits DEST but the id inside is "other", so the refusal must come from reading
        // the packet, not from its file name.
        test::WritePacketArchive(Packet({test::Area("1", 1)}, "other"), dir / "kestrove.we1");
        std::string arguments = "merge " + Quoted(dir / "kestrove.999");
        for (const auto& source : c.sources) arguments += " " + Quoted(dir / source);
        const auto run = RunCli(arguments);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        EXPECT_EQ(MessagesIn(dir / "kestrove.999"), c.messages);
    }
}

// A source on a read-only mount cannot be locked: refused and told as such, never as one that
// another run holds.
TEST(CliOddInput, ASourceOnAReadOnlyMountIsToldAsOneThatCannotBeLocked) {
    test::TinyTmpfs mount(1u << 20);
    if (!mount.ok()) GTEST_SKIP() << "needs root to mount a tmpfs";
    test::TempDir dir;
    test::WritePacketArchive(Packet({test::Area("1", 3)}), dir / "kestrove.999");
    // The source has to be written before the remount below, after which nothing can be created
    // there.
    test::WritePacketArchive(Packet({test::Area("2", 2)}), mount.path() / "kestrove.mo1");
    ASSERT_EQ(::mount("velmora-test", mount.path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                      nullptr),
              0);
    const auto run = RunCli("merge --delete-sources " + Quoted(dir / "kestrove.999") + " " +
                            Quoted(mount.path() / "kestrove.mo1"));
    // The refused packet was the only source, so nothing was merged and the status is 1, not 3.
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("The source packet cannot be locked (its folder is read-only"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("in use by another run"), std::string::npos) << run.err;
    EXPECT_EQ(MessagesIn(dir / "kestrove.999"), 3);
    EXPECT_TRUE(fs::exists(mount.path() / "kestrove.mo1"));
}

// The destination's texts stay in the archive and are checked while the merge goes on; damaged
// ones are refused all the same, whatever the merge had found to do, and nothing is written.
TEST(CliOddInput, ADestinationWhoseTextsAreDamagedIsRefusedAndKept) {
    // Each row puts DEST into a different state before its texts are spoiled. In the last row only
    // sourceMergedBefore takes effect, since the loop tests it first; lastWrittenByUs is true
    // there because that earlier merge wrote DEST.
    const struct {
        const char* what;
        bool lastWrittenByUs;  // its texts' stream then ends the way ours do
        bool sourceMergedBefore;
    } cases[] = {
        {"packed by the host", false, false},
        {"last written by us", true, false},
        {"nothing left to merge", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const fs::path dest = dir / "kestrove.999";
        const fs::path source = dir / "kestrove.mo1";
        test::WritePacketArchive(Packet({test::Area("1", 3)}), dest);
        test::WritePacketArchive(Packet({test::Area("2", 2)}), source);
        // These preparing runs need a whole packet, so they come before the damage.
        if (c.sourceMergedBefore) {
            ASSERT_EQ(RunCli("merge --quiet " + Quoted(dest) + " " + Quoted(source)).status, 0);
        } else if (c.lastWrittenByUs) {
            // This purge is run to have velmora-cli write the archive, not to drop anything: 60000
            // is far beyond the 30 used where messages should go.
            ASSERT_EQ(RunCli("purge --yes --quiet " + Quoted(dest) + " 60000").status, 0);
        }
        test::SpoilMemberData(dest, "kestrove.dat");
        // Taken after the damage: the refused merge must leave the spoiled bytes exactly as they
        // are, neither repaired nor rewritten.
        const auto destBefore = ReadBytes(dest);
        const auto sourceBefore = ReadBytes(source);
        const auto run = RunCli("merge " + Quoted(dest) + " " + Quoted(source));
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_NE(run.err.find("cannot be unpacked whole"), std::string::npos) << run.err;
        // The texts are checked while the merge goes on, so this makes sure success is not
        // announced before that check has ended.
        EXPECT_EQ(run.out.find("successfully"), std::string::npos) << run.out;
        EXPECT_EQ(ReadBytes(dest), destBefore);
        EXPECT_EQ(ReadBytes(source), sourceBefore);
        // Only DEST and the source belong in the folder, so a third entry is something the failed
        // run did not remove.
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++files;
        EXPECT_EQ(files, 2u) << "a scratch archive was left behind";
    }
}

// Covers four ways to name one file again: the same path, a hard link, a symbolic link, and a link
// to DEST itself. Comparing path texts would catch only the first.
TEST(CliOddInput, TheSameFileUnderSeveralNamesIsMergedOnce) {
    test::TempDir dir;
    test::WritePacketArchive(Packet({test::Area("1", 3)}), dir / "kestrove.999");
    test::WritePacketArchive(Packet({test::Area("2", 2)}), dir / "kestrove.mo1");
    fs::create_directories(dir / "other");
    fs::create_hard_link(dir / "kestrove.mo1", dir / "other" / "kestrove.mo1");
    fs::create_symlink(dir / "kestrove.mo1", dir / "link.mo1");

    const auto run =
        RunCli("merge " + Quoted(dir / "kestrove.999") + " " + Quoted(dir / "kestrove.mo1") + " " +
               Quoted(dir / "kestrove.mo1") + " " + Quoted(dir / "other" / "kestrove.mo1") + " " +
               Quoted(dir / "link.mo1"));
    // Repeats are noted but do not count as refused sources, so the status stays 0 and not 3.
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(MessagesIn(dir / "kestrove.999"), 3 + 2);
    // Four arguments name the one source. The first is merged and each of the other three earns a
    // note, hence 3.
    std::size_t notes = 0;
    for (auto at = run.err.find("given more than once"); at != std::string::npos;
         at = run.err.find("given more than once", at + 1)) {
        ++notes;
    }
    EXPECT_EQ(notes, 3u) << run.err;

    // A hard link to DEST given as a source is DEST itself.
    fs::create_hard_link(dir / "kestrove.999", dir / "kestrove.lnk");
    // The link was made after the first merge on purpose: had that merge put a new file in DEST's
    // place, an earlier link would still name the old one.
    const auto again =
        RunCli("merge " + Quoted(dir / "kestrove.999") + " " + Quoted(dir / "kestrove.lnk"));
    EXPECT_EQ(again.status, 1) << again.out << again.err;
    EXPECT_NE(again.err.find("Warning: you have to specify two different files"),
              std::string::npos);
    // Still 5 messages: DEST was not merged into itself.
    EXPECT_EQ(MessagesIn(dir / "kestrove.999"), 3 + 2);
}

TEST(CliOddInput, NamesThatDifferInCaseAreTwoPacketsWhereTheFileSystemSaysSo) {
    test::TempDir dir;
    test::WritePacketArchive(Packet({test::Area("1", 3)}), dir / "kestrove.999");
    test::WritePacketArchive(Packet({test::Area("2", 2)}), dir / "KESTROVE.999");
    // Where the file system ignores case the second archive replaced the first: then the
    // two names are one file and the merge must refuse it.
    const bool twoFiles = !fs::equivalent(dir / "kestrove.999", dir / "KESTROVE.999");
    const auto run =
        RunCli("merge " + Quoted(dir / "kestrove.999") + " " + Quoted(dir / "KESTROVE.999"));
    if (twoFiles) {
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(MessagesIn(dir / "kestrove.999"), 3 + 2);
    } else {
        EXPECT_EQ(run.status, 1) << run.out << run.err;
    }
}

// With no dot there is no extension to cut off, so the whole file name has to serve as the id.
TEST(CliOddInput, ADestinationWithoutADotIsAPacketNamedWhole) {
    test::TempDir dir;
    test::WritePacketArchive(Packet({test::Area("1", 3)}), dir / "kestrove");
    test::WritePacketArchive(Packet({test::Area("2", 2)}), dir / "kestrove.mo1");
    const auto merged =
        RunCli("merge " + Quoted(dir / "kestrove") + " " + Quoted(dir / "kestrove.mo1"));
    EXPECT_EQ(merged.status, 0) << merged.out << merged.err;
    EXPECT_EQ(MessagesIn(dir / "kestrove"), 3 + 2);

    // The id is the whole name: kestrove's packets are not kestrove2's.
    test::WritePacketArchive(Packet({test::Area("1", 3)}, "kestrove2"), dir / "kestrove2");
    // "kestrove" is the beginning of "kestrove2", so a comparison by prefix would wrongly let this
    // source in.
    const auto refused =
        RunCli("merge " + Quoted(dir / "kestrove2") + " " + Quoted(dir / "kestrove.mo1"));
    EXPECT_EQ(refused.status, 1) << refused.out << refused.err;
    EXPECT_NE(refused.err.find("Source file is invalid"), std::string::npos) << refused.err;
}

// Gives every message a text of textBytes letters and a closing carriage return, so tests can set
// by message count how much room the texts need: 32 messages of 64 KiB make 2 MiB.
test::AreaSpec AreaOfText(const std::string& number, int messages, std::size_t textBytes) {
    test::AreaSpec area = test::Area(number, messages);
    for (auto& message : area.messages) message.text = std::string(textBytes, 'x') + "\r";
    return area;
}

TEST(CliOddInput, AFullScratchFolderIsToldAsNoSpaceAndChangesNothing) {
    struct Case {
        const char* what;
        int destinationMessages;  // of 64 KiB each; the scratch folder holds 1 MiB
        int sourceMessages;       // 0: a purge that keeps every message
    };
    // Sizes against the 1 MiB folder: 32 texts of 64 KiB are 2 MiB, too much at once. Nine are 576
    // KiB and fit, but a second copy of them in the merged texts makes 1152 KiB. The 18 texts the
    // purge keeps are also 1152 KiB. Changing a count or the text size can move a case to another
    // point of failure.
    const Case cases[] = {
        {"the source does not fit", 4, 32},         // refused before anything is unpacked
        {"the merged texts do not fit", 4, 9},      // unpacked, then the append fills it
        {"the purged packet does not fit", 18, 0},  // its texts are read from the archive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new mount for each case, so that leftovers of one cannot fill the folder for the next.
        test::TinyTmpfs scratch(1u << 20);
        if (!scratch.ok()) GTEST_SKIP() << "needs root to mount a tmpfs";
        test::TempDir dir;
        test::WritePacketArchive(Packet({AreaOfText("1", c.destinationMessages, 64 * 1024)}),
                                 dir / "kestrove.999");
        // In the purge case this packet has no messages and is not used, but it is still written
        // so that the last check of the loop holds for every case.
        test::WritePacketArchive(Packet({AreaOfText("2", c.sourceMessages, 64 * 1024)}),
                                 dir / "kestrove.mo1");
        const auto before = ReadBytes(dir / "kestrove.999");
        // --today fixes the date that ages are counted from, so the result does not change with
        // the day the test runs.
        const std::string arguments =
            c.sourceMessages > 0
                ? "merge " + Quoted(dir / "kestrove.999") + " " + Quoted(dir / "kestrove.mo1")
                : "purge --yes --today 1996-08-15 " + Quoted(dir / "kestrove.999") + " 30";
        // Only velmora-cli works in the small folder; what catches its output does not.
        const auto run =
            test::RunProgram("/usr/bin/env", "TMPDIR=" + Quoted(scratch.path()) + " " +
                                                 Quoted(test::CliBinary()) + " " + arguments);
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_NE(run.err.find(": Not enough free space in the work folder"),
                  std::string::npos)
            << run.err;
        // Running out of room must not be reported as a fault of the packet, or a user might throw
        // away a good one.
        EXPECT_EQ((run.out + run.err).find("invalid"), std::string::npos) << run.err;
        // The message, then what it is owed to.
        EXPECT_NE(run.err.find("\nvelmora-cli: "), std::string::npos) << run.err;
        EXPECT_EQ(ReadBytes(dir / "kestrove.999"), before);
        EXPECT_TRUE(fs::exists(dir / "kestrove.mo1"));
    }
}

// The destination's texts are never unpacked into the scratch folder: a packet bigger than
// it merges, and purges what it drops, all the same.
TEST(CliOddInput, ADestinationBiggerThanTheScratchFolderMergesAndPurges) {
    test::TinyTmpfs scratch(1u << 20);
    if (!scratch.ok()) GTEST_SKIP() << "needs root to mount a tmpfs";
    test::TempDir dir;
    test::AreaSpec area = AreaOfText("1", 32, 64 * 1024);  // 2 MiB of texts
    // Dates 24 of the 32 messages 1 January, 227 days before the --today given to the purge below
    // and so well past its limit of 30.
    for (int i = 0; i < 24; ++i)
        area.messages[static_cast<std::size_t>(i)].date = "01 Jan 96  10:00:00";
    test::WritePacketArchive(Packet({area}), dir / "kestrove.999");
    test::WritePacketArchive(Packet({test::Area("2", 2)}), dir / "kestrove.mo1");
    // Sets TMPDIR for velmora-cli alone, through env; the test's own files stay outside the small
    // folder.
    const auto cli = [&](const std::string& arguments) {
        return test::RunProgram("/usr/bin/env", "TMPDIR=" + Quoted(scratch.path()) + " " +
                                                    Quoted(test::CliBinary()) + " " + arguments);
    };
    const auto merged =
        cli("merge " + Quoted(dir / "kestrove.999") + " " + Quoted(dir / "kestrove.mo1"));
    // 32 messages of DEST and 2 of the source give the 34 expected next.
    EXPECT_EQ(merged.status, 0) << merged.out << merged.err;
    EXPECT_EQ(test::DescribeAll(test::ReadPacketArchive(dir / "kestrove.999", "kestrove")).size(),
              34u);
    const auto purged =
        cli("purge --yes --today 1996-08-15 " + Quoted(dir / "kestrove.999") + " 30");
    // The purge drops the 24 old ones, leaving 10: 8 of area 1 and 2 of area 2. The kept large
    // texts come to 512 KiB, which the 1 MiB folder can hold.
    EXPECT_EQ(purged.status, 0) << purged.out << purged.err;
    EXPECT_EQ(test::DescribeAll(test::ReadPacketArchive(dir / "kestrove.999", "kestrove")).size(),
              10u);
    // A second opinion from another program: unzip -t reads every member and compares its
    // checksum, so an archive only our own reader accepts would fail here.
    EXPECT_EQ(std::system(("unzip -tqq " + Quoted(dir / "kestrove.999")).c_str()), 0);
}

// Two reasons for giving no verdict: the packet is refused for what it would unpack to, or the
// scratch folder is too small for it. Either way the status is 1 and standard output stays empty,
// so nobody reads a verdict into it.
TEST(CliOddInput, CheckJudgesNoPacketItCouldNotUnpack) {
    test::TempDir dir;
    test::WritePacketArchive(Packet({AreaOfText("1", 32, 64 * 1024)}), dir / "kestrove.999");
    auto inflating = Packet({test::Area("1", 1)});
    // 32 MiB of zeros, which compress to very little, so this member unpacks to far more than the
    // space it needs in an archive.
    inflating.extraFiles = {{"zeros.bin", std::string(std::size_t{32} << 20, '\0')}};
    test::WritePacketArchive(inflating, dir / "kestrove.998");

    const auto refused = RunCli("check " + Quoted(dir / "kestrove.998"));
    EXPECT_EQ(refused.status, 1) << refused.out << refused.err;
    EXPECT_NE(refused.err.find("refused, as merge and purge refuse it"), std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.out, "");

    // Mounted only now, so the half above, which needs no root, has already run when the test is
    // skipped here.
    test::TinyTmpfs scratch(1u << 20);
    if (!scratch.ok()) GTEST_SKIP() << "needs root to mount a tmpfs";
    // This packet's texts take 2 MiB, twice what the folder holds. Merging gets by without
    // unpacking a destination's texts; check does not, so it has to say that it cannot judge.
    const auto full = test::RunProgram("/usr/bin/env", "TMPDIR=" + Quoted(scratch.path()) + " " +
                                                           Quoted(test::CliBinary()) + " check " +
                                                           Quoted(dir / "kestrove.999"));
    EXPECT_EQ(full.status, 1) << full.out << full.err;
    EXPECT_NE(full.err.find("cannot judge the packet"), std::string::npos) << full.err;
    EXPECT_EQ(full.out, "");  // no fault named
}

}  // namespace
}  // namespace velmora
