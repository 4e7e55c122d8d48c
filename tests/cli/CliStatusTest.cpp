// SPDX-License-Identifier: GPL-3.0-or-later
// What a script sees of velmora-cli: the exit status follows what happened to the packets (not
// to the report), every failure names its file and its cause on standard error, and no
// question is printed that nobody was asked.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliRunner.h"
#include "support/PacketBuilder.h"
#include "support/PacketReader.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::Quoted;

// kestrove.999 (2 messages of 1996) and kestrove.mo1 (2 more) of one system, other.mo1 of
// another system, junk.999 no archive at all.
void WriteFixture(const fs::path& dir) {
    test::PacketSpec spec;
    spec.areas = {test::Area("1", 2)};
    test::WritePacketArchive(spec, dir / "kestrove.999");
    // The same spec is written again with area 2 in place of area 1, so the merge of the two
    // packets adds its messages to the destination's: 2 and 2 make the 4 that the cases expect.
    spec.areas = {test::Area("2", 2)};
    test::WritePacketArchive(spec, dir / "kestrove.mo1");
    // The id names the members, so this archive holds other.inf and the rest but no kestrove.inf,
    // which is what makes the merge refuse it.
    spec.id = "other";
    test::WritePacketArchive(spec, dir / "other.mo1");
    test::WriteBytes(dir / "junk.999", "not a packet");
}

// Reads the archive as a packet of kestrove and counts the messages found in it, so the test
// checks the rebuilt packet itself and not the number the program prints.
std::size_t Messages(const fs::path& archive) {
    return test::DescribeAll(test::ReadPacketArchive(archive, "kestrove")).size();
}

TEST(CliStatus, FollowsThePacketsAndNamesEachFailure) {
    struct Case {
        std::string name;
        std::string args;  // "DIR/" stands for the fixture's folder
        // In these cases 3 means the destination was rebuilt but its report could not be written.
        // 1 means the merge or purge did not take place, or that a check found a packet it could
        // not judge or could not print its verdict.
        int status;
        std::optional<std::string> out;  // the whole of standard output, when given
        std::vector<std::string> outHas;
        std::vector<std::string> errHas;
        // The two forms test different things: a number is compared with the messages in the
        // rebuilt packet, while nullopt demands the same bytes as before the run.
        std::optional<std::size_t> destMessages;  // DEST's messages after; nullopt: unchanged
        // Handed to RunCli, which sets it after its own neutral locale, so a case with
        // LANG=it_IT.UTF-8 is answered in Italian and the rest in English.
        std::string environment = "";
    };
    // Redirecting to /dev/full makes each write of the report fail with "No space left on device".
    // --today 2026-12-14 puts the messages of 1996 far beyond 30 days, so a purge that goes
    // through leaves 0.
    const std::vector<Case> cases = {
        {"a rebuilt packet whose report was lost is 3, not a stopped run",
         "merge DIR/kestrove.999 DIR/kestrove.mo1 >/dev/full",
         3,
         std::nullopt,
         {},
         {"velmora-cli: cannot write the report to standard output (No space left on device): "
          "the destination packet was rebuilt all the same.\n"},
         4},
        {"the same under --quiet, where only the result is written",
         "merge --quiet DIR/kestrove.999 DIR/kestrove.mo1 >/dev/full",
         3,
         std::nullopt,
         {},
         {"cannot write the report to standard output"},
         4},
        {"a purge's lost report too",
         "purge --yes --today 2026-12-14 DIR/kestrove.999 30 >/dev/full",
         3,
         std::nullopt,
         {},
         {"cannot write the report to standard output"},
         0},
        {"a missing DEST is named, in command-line words",
         "merge DIR/missing.999 DIR/kestrove.mo1",
         1,
         std::nullopt,
         {},
         {"velmora-cli: DIR/missing.999: no such file: no packet was changed.\n"},
         std::nullopt},
        {"and for the purge",
         "purge --yes DIR/missing.999 30",
         1,
         std::nullopt,
         {},
         {"velmora-cli: DIR/missing.999: no such file"},
         std::nullopt},
        {"a source of another system is named with the cause",
         "merge DIR/kestrove.999 DIR/other.mo1",
         1,
         std::nullopt,
         {},
         {"velmora-cli: DIR/other.mo1: Source file is invalid\n",
          "holds no kestrove.inf, .mix, .fti and .dat", "a packet of another system"},
         std::nullopt},
        {"DAYS 0 says why nothing was done",
         "purge --yes DIR/kestrove.999 0",
         1,
         "",
         {},
         {"velmora-cli: DAYS is 0: a purge of 0 days drops no message, so the packet was left "
          "as it was.\n"},
         std::nullopt},
        {"and says it in Italian",
         "purge --yes DIR/kestrove.999 0",
         1,
         "",
         {},
         {"velmora-cli: DAYS e' 0: una pulizia a 0 giorni non elimina nessun messaggio"},
         std::nullopt,
         "LANG=it_IT.UTF-8"},
        {"without --delete-sources nothing is asked: the sources were kept",
         "merge --quiet DIR/kestrove.999 DIR/kestrove.mo1",
         0,
         "Merge successfully. Now you have 4 messages in the destination packet. The source "
         "packets were kept (--delete-sources deletes them).\n",
         {},
         {},
         4},
        {"with --delete-sources the answer is said",
         "merge --quiet --delete-sources DIR/kestrove.999 DIR/kestrove.mo1",
         0,
         "Merge successfully. Now you have 4 messages in the destination packet. Do you wont "
         "delete old source(s) packet? Yes (--delete-sources)\n",
         {},
         {},
         4},
        {"the purge's question answered by --yes is said so",
         "purge --yes --today 2026-12-14 DIR/kestrove.999 30",
         0,
         std::nullopt,
         {"Do you wont delete messages written more than 30 days ago? 2 of the 2 messages go, "
          "those 30 days old or older: 2 from TAG1. Yes (--yes)\n"},
         {},
         0},
        {"without --yes and without a terminal nothing is asked, and the line says so",
         "purge --today 2026-12-14 DIR/kestrove.999 30",
         1,
         std::nullopt,
         {},
         {"velmora-cli: Do you wont delete messages written more than 30 days ago? 2 of the 2 "
          "messages go, those 30 days old or older: 2 from TAG1. no terminal to answer on: not "
          "confirmed (--yes answers yes)\n"},
         std::nullopt},
        {"several packets to check, each named",
         "check DIR/kestrove.999 DIR/kestrove.mo1",
         0,
         "DIR/kestrove.999: ok\nDIR/kestrove.mo1: ok\n",
         {},
         {},
         std::nullopt},
        {"one that is no packet makes the check 1, and is told on standard error",
         "check DIR/kestrove.999 DIR/junk.999 DIR/kestrove.mo1",
         1,
         "DIR/kestrove.999: ok\nDIR/kestrove.mo1: ok\n",
         {},
         {"velmora-cli check: ", "junk.999: Not a zip archive"},
         std::nullopt},
        {"--quiet prints nothing",
         "check -q DIR/kestrove.999 DIR/kestrove.mo1",
         0,
         "",
         {},
         {},
         std::nullopt},
        {"--quiet tells through the status",
         "check --quiet DIR/kestrove.999 DIR/junk.999",
         1,
         "",
         {},
         {"junk.999"},
         std::nullopt},
        {"--json: one document for all",
         "check --json DIR/kestrove.999 DIR/junk.999",
         1,
         std::nullopt,
         {"\"format_version\": 1", "\"sound\": false"},
         {},
         std::nullopt},
        {"a check whose verdict was lost is 1",
         "check DIR/kestrove.999 >/dev/full",
         1,
         "",
         {},
         {"cannot write to standard output"},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        // The fixture is written anew for each case, because merges and purges change kestrove.999
        // and --delete-sources removes the source. No case depends on what an earlier one left
        // behind.
        WriteFixture(dir.path());
        const std::string folder = dir.path().string() + "/";
        // Puts the real folder into the expected texts, where the program prints paths unquoted.
        // The arguments need the shell's quoting and are handled separately below.
        const auto here = [&folder](std::string text) {
            for (auto at = text.find("DIR/"); at != std::string::npos; at = text.find("DIR/", at)) {
                text.replace(at, 4, folder);
                // Going on after the inserted folder keeps its own text from being searched, so a
                // folder whose path held DIR/ could not make the loop run on.
                at += folder.size();
            }
            return text;
        };
        std::string args = c.args;
        for (auto at = args.find("DIR/"); at != std::string::npos; at = args.find("DIR/", at)) {
            // A path runs to the next space or to the end of the arguments. In "merge
            // DIR/kestrove.999 DIR/kestrove.mo1" the first DIR/ is at 6 and the space at 22, so
            // the name is the 22 - 6 - 4 = 12 characters of kestrove.999. Names in the cases must
            // therefore hold no space.
            const auto end = args.find(' ', at);
            const std::string name =
                args.substr(at + 4, end == std::string::npos ? end : end - at - 4);
            const std::string quoted = Quoted(dir / name);
            // Replaces DIR/ and the name together, since the quotes have to enclose the whole
            // path. Redirections such as >/dev/full stay outside them and are left to the shell.
            args.replace(at, 4 + name.size(), quoted);
            at += quoted.size();
        }
        // Taken before the run, for the cases in which the destination must come out untouched.
        const std::string before = test::ReadBytes(dir / "kestrove.999");
        const auto run = test::RunCli(args, c.environment);
        EXPECT_EQ(run.status, c.status) << run.out << "--\n" << run.err;
        // Compared whole when given, and an empty text counts as given: it demands that nothing
        // was printed. A case with nullopt relies on its fragments alone.
        if (c.out) {
            EXPECT_EQ(run.out, here(*c.out)) << run.err;
        }
        for (const auto& text : c.outHas) {
            EXPECT_NE(run.out.find(here(text)), std::string::npos) << run.out;
        }
        for (const auto& text : c.errHas) {
            EXPECT_NE(run.err.find(here(text)), std::string::npos) << run.err;
        }
        // A command line has no work directory, and the report never lands on standard error.
        EXPECT_EQ(run.err.find("work directory"), std::string::npos) << run.err;
        // The same words in Italian, for the case that runs under an Italian locale.
        EXPECT_EQ(run.err.find("directory di lavoro"), std::string::npos) << run.err;
        if (c.destMessages) {
            EXPECT_EQ(Messages(dir / "kestrove.999"), *c.destMessages);
        } else {
            // Comparing bytes is stricter than counting messages: a packet rewritten with the same
            // content could pass a count and still fail here.
            EXPECT_EQ(test::ReadBytes(dir / "kestrove.999"), before) << "DEST changed";
        }
        if (c.args.find("--json") != std::string::npos) {
            // Parsing the whole output also proves that nothing but the one document was printed,
            // since any text after it would make parse throw.
            const auto doc = nlohmann::json::parse(run.out);
            EXPECT_EQ(doc.at("format_version"), 1);
            EXPECT_EQ(doc.at("packets").size(), 2u);
            EXPECT_EQ(doc.at("packets").at(0).at("sound"), true);
            // junk.999 could not be opened, so it keeps its place in the list but is marked as not
            // judged. The order follows the command line, with the sound packet at 0.
            EXPECT_EQ(doc.at("packets").at(1).at("judged"), false);
        }
    }
}

}  // namespace
}  // namespace velmora
