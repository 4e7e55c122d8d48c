// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli as a user runs it: a real process on real archives.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/PacketBuilder.h"
#include "support/PacketReader.h"
#include "support/PausedRepack.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

// Runs the command-line program in a shell on archives written to temporary directories, and
// judges it by exit status, printed text and the files it leaves. Cli() starts the process and
// returns a Run; Packet() fills the spec that is written out as an archive, and
// ReadPacketArchive() opens the result for comparison with that same spec. The tests share no
// state: each makes its own directory, writes its packets, runs the program and then looks at the
// disk. The binary comes from VELMORA_CLI, without which Cli() reports status -1.
struct Run {
    int status;
    std::string out;
};

// The arguments go through the shell unescaped, so paths have to pass through Quote() first. A
// status of -1 means that no exit code was obtained: no VELMORA_CLI, no pipe, or a shell ended by
// a signal.
Run Cli(const std::string& arguments) {
    const char* cli = std::getenv("VELMORA_CLI");
    if (!cli) return {-1, "VELMORA_CLI is not set"};
    // An empty LC_ALL or LC_MESSAGES counts as unset, so LANG alone decides the locale and the
    // English messages looked for do not depend on the user's settings. Standard input is
    // /dev/null, so a question meets end of file instead of hanging the test; 2>&1 puts errors
    // into the same text as normal output.
    const std::string command = "env LC_ALL= LC_MESSAGES= LANG=C.UTF-8 " + std::string(cli) + " " +
                                arguments + " </dev/null 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {-1, "popen failed"};
    std::string out;
    // The output is drained to its end before pclose(): closing the pipe earlier could end a
    // program that is still writing with SIGPIPE and falsify its status.
    std::array<char, 4096> chunk{};
    while (const auto n = std::fread(chunk.data(), 1, chunk.size(), pipe)) out.append(chunk.data(), n);
    const int raw = ::pclose(pipe);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out};
}

test::PacketSpec Packet(std::vector<test::AreaSpec> areas, std::vector<std::string> newFiles) {
    test::PacketSpec spec;
    spec.id = "kestrove";
    spec.areas = std::move(areas);
    spec.newFiles = std::move(newFiles);
    return spec;
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

TEST(Cli, MergesSeveralSourcesInTheOrderGiven) {
    test::TempDir dir;
    auto dest = Packet({test::Area("1", 3), test::Area("4", 2)}, {"DEST.ZIP"});
    auto first = Packet({test::Area("1", 2, "a"), test::Area("2", 5)}, {"FIRST.ZIP"});
    first.bulletins = {{"bull.1", "first bulletin"}};
    auto second = Packet({test::Area("4", 1, "b"), test::Area("10", 2)}, {"SECOND.ZIP"});
    // The second source comes without XTI data, so the merge has to supply those bytes itself; the
    // zeros expected in area 4 check that.
    second.withXti = false;
    second.datGap = 5;
    test::WritePacketArchive(dest, dir / "kestrove.999");
    test::WritePacketArchive(first, dir / "kestrove.mo1");
    fs::create_directories(dir / "elsewhere");
    test::WritePacketArchive(second, dir / "elsewhere" / "kestrove.tu1");

    const auto run = Cli("merge " + Quote(dir / "kestrove.999") + " " + Quote(dir / "kestrove.mo1") +
                         " " + Quote(dir / "elsewhere" / "kestrove.tu1"));
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Packet 2 of 2."), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Merge successfully. Now you have 15 messages"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "kestrove.mo1"));  // kept without --delete-sources

    const auto merged = test::ReadPacketArchive(dir / "kestrove.999", "kestrove");
    std::vector<std::string> areas;
    // The number is cut to two characters, and a one-digit number is followed by a NUL there. The
    // expected strings are therefore built with an explicit length, as a plain literal would stop
    // at the NUL. The order 1, 2, 4, 10 is numeric; sorted as text, 10 would come before 2.
    for (const auto& g : merged.groups) areas.push_back(std::string(g.record.areaNumber().substr(0, 2)));
    EXPECT_EQ(areas, (std::vector<std::string>{std::string("1\0", 2), std::string("2\0", 2),
                                               std::string("4\0", 2), "10"}));
    ASSERT_EQ(merged.areas.size(), 4u);
    // Area 4: the second source's message first, then the destination's two.
    const auto& area4 = merged.groups[2].messages;
    ASSERT_EQ(area4.size(), 3u);
    EXPECT_EQ(area4[0].text, second.areas[0].messages[0].text);
    EXPECT_EQ(area4[0].xti, (std::array<std::uint8_t, 2>{0, 0}));
    EXPECT_EQ(area4[1].text, dest.areas[1].messages[0].text);
    EXPECT_EQ(area4[1].xti, dest.areas[1].messages[0].xti);
    EXPECT_EQ(merged.xtiSize, 2u * 15);
    // The new-files lists: the last source first, the destination's last.
    const auto second_at = merged.newFiles.find("SECOND.ZIP");
    const auto first_at = merged.newFiles.find("FIRST.ZIP");
    const auto dest_at = merged.newFiles.find("DEST.ZIP");
    EXPECT_LT(second_at, first_at);
    EXPECT_LT(first_at, dest_at);
    // find() returns npos, the largest value, for a missing name. A missing SECOND.ZIP or
    // FIRST.ZIP already fails one of the comparisons above, but a missing DEST.ZIP would pass
    // both, so it is checked on its own.
    EXPECT_NE(dest_at, std::string::npos);
    bool hasBulletin = false;
    for (const auto& [name, bytes] : test::ReadZip(dir / "kestrove.999")) {
        if (name == "bull.1") hasBulletin = bytes == "first bulletin";
    }
    EXPECT_TRUE(hasBulletin);
}

TEST(Cli, DeleteSourcesRemovesOnlyMergedOnes) {
    test::TempDir dir;
    test::WritePacketArchive(Packet({test::Area("1", 1)}, {}), dir / "kestrove.999");
    test::WritePacketArchive(Packet({test::Area("2", 1)}, {}), dir / "kestrove.mo1");
    test::WriteBytes(dir / "kestrove.tu1", "not a packet");
    const auto run = Cli("merge --delete-sources " + Quote(dir / "kestrove.999") + " " +
                         Quote(dir / "kestrove.mo1") + " " + Quote(dir / "kestrove.tu1"));
    EXPECT_EQ(run.status, 3) << run.out;  // rebuilt, one source refused
    EXPECT_NE(run.out.find("Source file is invalid"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "kestrove.mo1"));
    EXPECT_TRUE(fs::exists(dir / "kestrove.tu1"));
    EXPECT_TRUE(fs::exists(dir / "kestrove.999"));
}

TEST(Cli, ExitStatusAndLanguage) {
    test::TempDir dir;
    test::WritePacketArchive(Packet({test::Area("1", 1)}, {}), dir / "kestrove.999");
    test::WriteBytes(dir / "junk.999", "junk");
    const auto before = ReadBytes(dir / "kestrove.999");
    struct Case { std::string args; int status; std::string says; };
    // Status 2 stands for a command line that cannot be understood, 1 for a well-formed command
    // that did not do its work, 0 for help. The purge without --yes asks its question, meets end
    // of file on /dev/null and leaves the packet alone.
    const std::vector<Case> cases = {
        {"", 2, "usage:"},
        {"merge " + Quote(dir / "kestrove.999"), 2, "usage:"},
        {"frobnicate", 2, "usage:"},
        {"merge --bogus a b", 2, "usage:"},
        {"purge --today 2026-13-40 a 3", 2, "usage:"},
        {"--help", 0, "--delete-sources"},
        {"merge " + Quote(dir / "junk.999") + " " + Quote(dir / "kestrove.999"), 1,
         "Specified File is invalid"},
        {"merge --lang ITALIANO " + Quote(dir / "kestrove.999") + " " + Quote(dir / "kestrove.999"),
         1, "Attenzione: il pacchetto sorgente e di destinazione coincidono."},
        {"purge " + Quote(dir / "kestrove.999") + " 30", 1,
         "Do you wont delete messages written more than 30 days ago?"},
        {"purge --yes " + Quote(dir / "kestrove.999") + " 0", 1, ""},
    };
    for (const auto& c : cases) {
        const auto run = Cli(c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out;
        // An empty `says` is found at position 0 of whatever was printed, so the last row checks
        // only status and bytes.
        EXPECT_NE(run.out.find(c.says), std::string::npos) << c.args << "\n" << run.out;
        EXPECT_EQ(ReadBytes(dir / "kestrove.999"), before) << c.args;
    }
}

// With today set to 14 December and a limit of 30 days, the line falls at 14 November. The
// messages of 14 December, 10 December and 15 November (29 days) stay; 13 November (31 days) and 1
// January 2020 go: 3 kept, 2 deleted.
TEST(Cli, PurgeKeepsExactlyTheYoungerMessages) {
    test::TempDir dir;
    test::PacketSpec spec = Packet({test::Area("1", 0), test::Area("2", 0)}, {"A.ZIP"});
    const std::vector<std::string> dates = {"14 Dec 26  10:00:00", "15 Nov 26  10:00:00",
                                            "13 Nov 26  09:00:00", "01 Jan 20  00:00:00",
                                            "10 Dec 26  23:59:59"};
    for (std::size_t i = 0; i < dates.size(); ++i) {
        auto m = test::Msg("text " + std::to_string(i) + std::string(i * 100, 'x'), dates[i]);
        m.number = static_cast<int>(i + 1);
        m.xti = {static_cast<std::uint8_t>(i + 10), 7};
        // Messages alternate between the areas: 0, 2 and 4 go to the first, 1 and 3 to the second.
        // Message i thus sits in areas[i % 2] at position i / 2, which is how the check below
        // finds it again.
        spec.areas[i % 2].messages.push_back(m);
    }
    spec.datGap = 3;
    test::WritePacketArchive(spec, dir / "kestrove.999");
    const auto run = Cli("purge --yes --today 2026-12-14 " + Quote(dir / "kestrove.999") + " 30");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("contains 3 messages . 2 were deleted"), std::string::npos) << run.out;
    const auto purged = test::ReadPacketArchive(dir / "kestrove.999", "kestrove");
    const auto all = test::DescribeAll(purged);
    ASSERT_EQ(all.size(), 3u);
    std::size_t expectedOffset = 0;
    for (const auto& g : purged.groups) {
        for (const auto& m : g.messages) {
            // The kept texts have to lie one after another, with no hole where deleted ones were.
            // Each offset is the sum of the lengths before it, in group order: messages 0, 4 and
            // then 1.
            EXPECT_EQ(static_cast<std::size_t>(m.record.textOffset()), expectedOffset);
            expectedOffset += m.text.size();
            const int i = m.record.messageNumber() - 1;
            EXPECT_EQ(m.text, spec.areas[static_cast<std::size_t>(i) % 2]
                                  .messages[static_cast<std::size_t>(i) / 2].text);
            EXPECT_EQ(m.xti[0], i + 10);
        }
    }
    EXPECT_EQ(purged.datSize, expectedOffset);
    EXPECT_EQ(purged.xtiSize, 6u);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// --delete-sources holds the merged sources until a later run has found their mail in DEST:
// info lists them, and a run after a backup of DEST was put back merges them again.
TEST(Cli, DeletedSourcesAreHeldUntilALaterRunFindsTheirMail) {
    test::TempDir dir;
    const fs::path dest = dir / "kestrove.999";
    test::WritePacketArchive(Packet({test::Area("1", 1)}, {}), dest);
    test::WritePacketArchive(Packet({test::Area("2", 3)}, {}), dir / "kestrove.mo1");
    test::WritePacketArchive(Packet({test::Area("3", 1)}, {}), dir / "kestrove.mo2");
    const std::string backup = test::ReadBytes(dest);
    ASSERT_EQ(Cli("merge --delete-sources " + Quote(dest) + " " + Quote(dir / "kestrove.mo1"))
                  .status,
              0);
    EXPECT_FALSE(fs::exists(dir / "kestrove.mo1"));
    const auto listed = Cli("info " + Quote(dest));
    EXPECT_NE(listed.out.find("Held sources"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find((dir / "kestrove.mo1").string()), std::string::npos) << listed.out;

    test::WriteBytes(dest, backup);  // the merged mail is gone from DEST
    // The command names kestrove.mo2 alone; kestrove.mo1 has to come from the held sources. One
    // message from the backup, three from mo1 and one from mo2 make 5.
    const auto again = Cli("merge " + Quote(dest) + " " + Quote(dir / "kestrove.mo2"));
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_NE(again.out.find("The source packet kestrove.mo1 had been merged into "
                                           "this packet, but its mail is no longer there"),
              std::string::npos)
        << again.out;
    EXPECT_NE(again.out.find("Now you have 5 messages"), std::string::npos) << again.out;
    // Merging the held source again does not release it at once; it stays listed until a later run
    // finds the mail.
    EXPECT_NE(Cli("info " + Quote(dest)).out.find("Held sources"), std::string::npos);

    // A check finds its mail there: released.
    EXPECT_EQ(Cli("purge --yes " + Quote(dest) + " 0").status, 1);  // 0 days: nothing at all
    const auto checked = Cli("check " + Quote(dest));
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_EQ(checked.out, "ok\n");
    EXPECT_EQ(Cli("info " + Quote(dest)).out.find("Held sources"), std::string::npos);
    const auto json = Cli("info --json " + Quote(dest));
    EXPECT_NE(json.out.find("\"held\": []"), std::string::npos) << json.out;
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A reader's zip holding DEST open as the merge is about to replace it: with --no-wait the
// merge gives up, says why, and keeps its sources; zip's copy then lands on the packet it read.
TEST(Cli, AMergeGivesUpOnADestinationAnotherProgramHoldsOpen) {
    if (::access("/usr/bin/zip", X_OK) != 0) GTEST_SKIP() << "zip is not installed";
    test::TempDir dir;
    test::TempDir reader;
    const fs::path dest = dir / "kestrove.999";
    auto destination = Packet({test::Area("1", 2)}, {});
    destination.capitals = true;
    test::WritePacketArchive(destination, dest);
    test::WritePacketArchive(Packet({test::Area("2", 3)}, {}), dir / "kestrove.mo1");
    test::PausedRepack zip(dest, reader.path(), std::string(4, '\0'));
    // zip stays paused while this runs, since resume() comes only after Cli() returns. The merge
    // therefore has to give up by itself: waiting for zip would mean waiting for something that
    // cannot happen until the merge ends.
    const auto run = Cli("merge --no-wait --delete-sources " + Quote(dest) + " " +
                         Quote(dir / "kestrove.mo1"));
    EXPECT_TRUE(zip.resume());
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("The destination packet is open in another program"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("Merge successfully"), std::string::npos) << run.out;
    EXPECT_TRUE(fs::exists(dir / "kestrove.mo1"));
    EXPECT_EQ(test::ReadPacketArchive(dest, "kestrove").groups.size(), 1u);
}

}  // namespace
}  // namespace velmora
