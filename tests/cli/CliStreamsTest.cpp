// SPDX-License-Identifier: GPL-3.0-or-later
// What velmora-cli prints where: the report on standard output, failures and refusals on
// standard error, the version, and --quiet.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "support/PacketBuilder.h"
#include "support/TempDir.h"
#include "version/Version.h"

namespace velmora {
namespace {

using test::Quoted;
using test::RunCli;

TEST(CliStreams, VersionIsTheProjectsAsGnuToolsPrintIt) {
    const auto run = RunCli("--version");
    EXPECT_EQ(run.status, 0);
    // The whole output is compared, so nothing may come before the name or after the licence text.
    EXPECT_EQ(run.out, "velmora-cli (Velmora) " + std::string(kVersion) + "\n" +
                           std::string(kCopyrightAndLicence));
    // The year is a constant of its own, and this ties it to the licence text: changing one
    // without the other fails here.
    EXPECT_NE(run.out.find("\nCopyright (C) " + std::string(kCopyrightYear) + " "),
              std::string::npos);
    EXPECT_EQ(run.err, "");
    const auto help = RunCli("--help");
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 looks at the start of the text alone, so the help has to begin with
    // the name and version.
    EXPECT_EQ(help.out.rfind("velmora-cli " + std::string(kVersion) + "\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos);
    EXPECT_NE(help.out.find("--dry-run"), std::string::npos);
    EXPECT_NE(help.out.find("--quiet"), std::string::npos);
    // The help ends with where to report bugs, as GNU programs do.
    EXPECT_NE(help.out.find("\nReport bugs to: " + std::string(kBugReportAddress) + "\n"),
              std::string::npos);
}

TEST(CliStreams, ReportOnStandardOutputFailuresAndRefusalsOnStandardError) {
    test::TempDir dir;
    test::PacketSpec spec;
    spec.areas = {test::Area("1", 2)};
    test::WritePacketArchive(spec, dir / "kestrove.999");
    spec.areas = {test::Area("2", 2)};  // not the destination's own messages
    test::WritePacketArchive(spec, dir / "kestrove.mo1");
    // A source that is no archive is refused while the good one is still merged, which gives the
    // first case both a result and a failure to print.
    test::WriteBytes(dir / "kestrove.tu1", "not a packet");
    const std::string dest = Quoted(dir / "kestrove.999");

    struct Case {
        std::string args;
        int status;
        std::vector<std::string> out;  // each found on standard output, none on standard error
        std::vector<std::string> err;  // each found on standard error, none on standard output
    };
    // The cases share one destination and run in this order. The merge brings it to 2 + 2 = 4
    // messages, the purge without --yes leaves it as it is, and the confirmed purge empties it.
    // Moving a case changes the counts the others see.
    const std::vector<Case> cases = {
        {"merge " + dest + " " + Quoted(dir / "kestrove.mo1") + " " + Quoted(dir / "kestrove.tu1"),
         3,  // rebuilt, one source refused
         {"Merging in progress", "Merge successfully. Now you have 4 messages"},
         {"kestrove.tu1: Source file is invalid"}},
        {"purge " + dest + " 30",
         1,
         {},
         {"Do you wont delete messages written more than 30 days ago?", "not confirmed"}},
        {"purge --yes --today 2026-12-14 " + dest + " 30",
         0,
         {"Purging in progress", "Purge sucessfully. Now destination packet contains 0 messages"},
         {}},
        {"purge --yes " + Quoted(dir / "missing.999") + " 30",
         1,
         {},
         {"missing.999: no such file: no packet was changed."}},
        {"info " + Quoted(dir / "kestrove.tu1"), 1, {}, {"velmora-cli info: "}},
        {"merge --bogus a b", 2, {}, {"unknown option --bogus", "usage:"}},
    };
    for (const auto& c : cases) {
        const auto run = RunCli(c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out << "--\n" << run.err;
        // Looking in both streams catches a line sent to the wrong one as well as a line printed
        // twice, once on each.
        for (const auto& text : c.out) {
            EXPECT_NE(run.out.find(text), std::string::npos) << c.args << "\n" << run.out;
            EXPECT_EQ(run.err.find(text), std::string::npos) << c.args << "\n" << run.err;
        }
        for (const auto& text : c.err) {
            EXPECT_NE(run.err.find(text), std::string::npos) << c.args << "\n" << run.err;
            EXPECT_EQ(run.out.find(text), std::string::npos) << c.args << "\n" << run.out;
        }
        // A case that expects no failure must leave standard error wholly empty, so a stray
        // warning is noticed too.
        if (c.err.empty()) {
            EXPECT_EQ(run.err, "") << c.args;
        }
        // Plain text whatever the terminal: nothing to switch off with NO_COLOR.
        EXPECT_EQ((run.out + run.err).find('\x1b'), std::string::npos) << c.args;
    }
}

TEST(CliStreams, QuietPrintsOnlyTheResult) {
    test::TempDir dir;
    test::PacketSpec spec;
    spec.areas = {test::Area("1", 2)};
    test::WritePacketArchive(spec, dir / "kestrove.999");
    spec.areas = {test::Area("2", 2)};  // not the destination's own messages
    test::WritePacketArchive(spec, dir / "kestrove.mo1");

    const auto merged = RunCli("merge --quiet " + Quoted(dir / "kestrove.999") + " " +
                               Quoted(dir / "kestrove.mo1"));
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.out,
              "Merge successfully. Now you have 4 messages in the destination packet. The source "
              "packets were kept (--delete-sources deletes them).\n");
    // Works on the packet merged just above, hence the 4 deleted messages: 2 of its own and 2 from
    // the source. --lang alone chooses Italian here, as RunCli asks for no language.
    const auto purged = RunCli("purge -q --yes --lang italiano --today 2026-12-14 " +
                               Quoted(dir / "kestrove.999") + " 30");
    EXPECT_EQ(purged.status, 0) << purged.err;
    EXPECT_EQ(purged.out,
              "La cancellazione ha avuto buon esito. Ora il pacchetto di destinazione contiene 0 "
              "messaggi. Sono stati eliminati 4 messaggi.\n");
    // Checked for both runs at once: under --quiet a successful run writes nothing to standard
    // error either.
    EXPECT_EQ(merged.err + purged.err, "");
}

// The whole of a purge's output, in order: its steps, the report, and "Ready" after it.
TEST(CliStreams, PurgeTellsItsReportBeforeReady) {
    test::TempDir dir;
    test::PacketSpec spec;
    spec.areas = {test::Area("1", 2)};
    test::WritePacketArchive(spec, dir / "kestrove.999");
    const auto purged =
        RunCli("purge --yes --today 2026-12-14 " + Quoted(dir / "kestrove.999") + " 30");
    EXPECT_EQ(purged.status, 0) << purged.err;
    // Compared whole because the order is what matters: the question with its answer comes before
    // the purging, and the result before the last "Ready". An added or moved step has to be
    // entered here as well.
    EXPECT_EQ(purged.out,
              "Validating destination fille....\n"
              "Ready\n"
              "Unpacking and checking files in progress\n"
              "Do you wont delete messages written more than 30 days ago? 2 of the 2 messages "
              "go, those 30 days old or older: 2 from TAG1. Yes (--yes)\n"
              "Purging in progress, please wait...\n"
              "Writing destination file\n"
              "Purge sucessfully. Now destination packet contains 0 messages . 2 were deleted\n"
              "Ready\n");
    EXPECT_EQ(purged.err, "");
}

TEST(CliStreams, OwnLinesOfMergeAndPurgeFollowTheLanguage) {
    test::TempDir dir;
    test::PacketSpec spec;
    spec.areas = {test::Area("1", 2)};
    test::WritePacketArchive(spec, dir / "kestrove.999");
    // The link points to itself, so any path through it fails when it is resolved. That is a
    // different failure from a file that does not exist and has its own message.
    std::filesystem::create_symlink("loop", dir / "loop");
    const std::string dest = Quoted(dir / "kestrove.999");
    const std::string looped = Quoted(dir / "loop" / "k.999");
    struct Case {
        std::string arguments;  // --lang goes after the command
        bool onOut;             // else on standard error
        const char* italian;
        const char* english;
    };
    // None of these runs changes the packet: one purge goes unanswered, two runs meet the looped
    // path and the last is a dry run. That is why one destination serves all the cases in both
    // languages.
    const Case cases[] = {
        // Standard input is no terminal: the purge's question cannot be answered.
        {"purge " + dest + " 30", false,
         "giorni o piu': 2 da TAG1. nessun terminale su cui rispondere: non confermato (--yes "
         "risponde si')\n",
         " days old or older: 2 from TAG1. no terminal to answer on: not confirmed (--yes answers "
         "yes)\n"},
        {"merge " + dest + " " + looped, false,
         ": Impossibile seguire il percorso indicato: nessun pacchetto e' stato modificato.\n",
         ": The path given could not be followed: no packet was changed.\n"},
        {"purge --yes " + looped + " 30", false, ": Impossibile seguire il percorso indicato",
         ": The path given could not be followed"},
        {"purge --dry-run --today 2026-12-14 " + dest + " 30", true,
         "Prova, nulla viene modificato: una pulizia a 30 giorni, contati fino al 2026-12-14, "
         "eliminerebbe ",
         "Dry run, nothing is changed: a purge of 30 days, counted to 2026-12-14, would drop "},
    };
    for (const Case& c : cases) {
        for (const bool italian : {true, false}) {
            // The arguments are cut at the first space, which stays with the rest. "purge --yes x
            // 30" gives "purge" and " --yes x 30", and the language option fits between them
            // without further spacing.
            const std::string command = c.arguments.substr(0, c.arguments.find(' '));
            const std::string rest = c.arguments.substr(c.arguments.find(' '));
            const auto run =
                RunCli(command + (italian ? " --lang italiano" : " --lang English") + rest);
            SCOPED_TRACE(command + rest + (italian ? " (italiano)" : " (English)"));
            const std::string& stream = c.onOut ? run.out : run.err;
            EXPECT_NE(stream.find(italian ? c.italian : c.english), std::string::npos) << stream;
            // The other language's wording must be absent, which catches a message printed in both
            // or left untranslated beside its translation.
            EXPECT_EQ(stream.find(italian ? c.english : c.italian), std::string::npos) << stream;
        }
    }
}

// English words that no Italian text of ours holds. A token with "-" or "_" in it is an option, a
// header or a JSON name, and a capitalised one may be a header (From, Status): data either way.
std::vector<std::string> EnglishWords(const std::string& text) {
    // The comparison is by case, so "Try" is found but "try" is not, and "from" is found while the
    // header name "From" passes. An English word missing from this list goes unnoticed.
    static const std::set<std::string> kEnglish = {
        "the",     "and",   "of",     "is",      "are",     "when",    "with",   "without",
        "which",   "every", "each",   "its",     "that",    "this",    "was",    "not",
        "for",     "from",  "into",   "only",    "usage",   "Try",     "Prints", "needs",
        "option",  "unknown", "command", "Report", "messages", "Total", "Title",  "Size",
        "Member",  "Personal", "Login", "version", "Held",   "packet",  "folder", "takes",
        "goes",    "does",  "bugs",   "home",    "merged",  "Messages", "Tag",   "System"};
    std::vector<std::string> found;
    std::string token;
    // Closes the current token: it is kept if it is a listed word without "-" or "_", then cleared
    // for the next. From "unknown option --bogus" come unknown and option, while --bogus is passed
    // over. After a run of separators the token is empty and matches nothing.
    const auto end = [&] {
        if (token.find_first_of("-_") == std::string::npos && kEnglish.count(token)) {
            found.push_back(token);
        }
        token.clear();
    };
    for (const char c : text) {
        // The cast is needed because isalpha is undefined for negative values, which a plain char
        // can have for bytes beyond ASCII.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '-' || c == '_') {
            token += c;
        } else {
            end();
        }
    }
    // A text that ends in a letter has no separator after its last word, so without this call that
    // word would be missed.
    end();
    return found;
}

// Under an Italian locale, or LANGUAGE=it beside a C locale, the help of every command, the
// usage errors and the info and check tables hold no English word; in English the same runs
// do (which shows the word list would see them).
TEST(CliStreams, AnItalianLocaleLeavesNoEnglishWordInHelpUsageErrorsAndTables) {
    test::TempDir dir;
    test::PacketSpec spec;
    // Two areas give the info tables more than one row to print, and the second packet lets check
    // name several files.
    spec.areas = {test::Area("1", 2), test::Area("5", 1)};
    test::WritePacketArchive(spec, dir / "kestrove.999");
    test::WritePacketArchive(spec, dir / "kestrove.mo1");
    const std::string dest = Quoted(dir / "kestrove.999");
    const std::string source = Quoted(dir / "kestrove.mo1");
    // Each entry is a whole command line, and the empty one stands for calling the program with no
    // arguments. A new command or usage error has to be added here to be covered.
    const std::vector<std::string> runs = {
        // The help, whole and per command.
        "--help", "merge --help", "purge --help", "info --help", "check --help",
        "export --help", "search --help", "help merge",
        // Usage errors: of the command line, of a command's options, of its operands.
        "", "--bogus", "frobnicate", "help frobnicate", "merge --bogus " + dest,
        "merge --d " + dest, "purge --today", "merge " + dest, "merge --all " + dest + " " + source,
        "merge --dry-run --delete-sources " + dest + " " + source, "purge " + dest,
        "purge " + dest + " -5", "purge " + dest + " many", "purge --today 14.12.2026 " + dest + " 3",
        "info", "info --text " + dest, "check", "check --json --quiet " + dest,
        "export " + dest,
        // The tables.
        "info " + dest, "check " + dest, "check " + dest + " " + source};
    // The two settings reach Italian by different ways: the first replaces the LANG that
    // RunProgram sets, the second leaves it at C.UTF-8 and names the language in LANGUAGE alone.
    for (const std::string environment : {"LANG=it_IT.UTF-8", "LANGUAGE=it"}) {
        for (const std::string& arguments : runs) {
            SCOPED_TRACE(environment + " velmora-cli " + arguments);
            const auto run = RunCli(arguments, environment);
            // A run that printed nothing would pass the two word checks below without showing
            // anything, so some output is required first.
            EXPECT_FALSE(run.out.empty() && run.err.empty());
            // Comparing with an empty list, instead of testing for emptiness, makes a failure
            // print the English words that were found.
            EXPECT_EQ(EnglishWords(run.out), std::vector<std::string>{}) << run.out;
            EXPECT_EQ(EnglishWords(run.err), std::vector<std::string>{}) << run.err;
        }
    }
    // The first element is made a std::string because a braced list in a range for needs elements
    // of one type, and the two others are strings already.
    for (const std::string& arguments : {std::string("--help"), "merge " + dest, "info " + dest}) {
        const auto run = RunCli(arguments);
        // Without a language setting the same kinds of output must contain listed words. If
        // EnglishWords stopped finding any, the Italian checks above would pass for nothing, and
        // this would show it.
        EXPECT_NE(EnglishWords(run.out + run.err), std::vector<std::string>{}) << arguments;
    }
}

}  // namespace
}  // namespace velmora
