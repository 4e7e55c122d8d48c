// SPDX-License-Identifier: GPL-3.0-or-later
// How velmora-cli reads its command line: argv, exit status, the stream that speaks and what
// it says. Nothing a usage error names is touched.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "support/PacketBuilder.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::Quoted;
using test::RunCli;

enum class Stream { Out, Err };

// The working folder for one scope, for names that start with "-".
class ScopedCurrentPath {
public:
    explicit ScopedCurrentPath(const fs::path& to) : old_(fs::current_path()) {
        fs::current_path(to);
    }
    ~ScopedCurrentPath() { fs::current_path(old_); }

private:
    fs::path old_;
};

TEST(CliUsage, ArgumentsExitStatusStreamAndWords) {
    test::TempDir dir;
    test::PacketSpec spec;
    spec.areas = {test::Area("1", 2)};
    test::WritePacketArchive(spec, dir / "kestrove.999");
    auto dashed = spec;  // its members named as the archive, as merge and info take them
    dashed.id = "-k";
    test::WritePacketArchive(dashed, dir / "-k.999");
    const std::string packet = Quoted(dir / "kestrove.999");
    const std::string before = test::ReadBytes(dir / "kestrove.999");
    const std::string dryRun = "purge --dry-run --today 2026-12-14 ";
    const std::string daysRule = "DAYS must be a whole number, 0 or more";

    struct Case {
        std::string args;
        int status;
        Stream stream;  // where the words are; the other stream says nothing
        std::vector<std::string> words;
        std::string environment = "";
    };
    const std::vector<Case> cases = {
        {"", 2, Stream::Err, {"usage: velmora-cli merge", "velmora-cli COMMAND --help"}},
        {"--help", 0, Stream::Out, {"usage: velmora-cli merge", "personal-over-total"}},
        {"-h", 0, Stream::Out, {"usage: velmora-cli merge"}},
        {"--version", 0, Stream::Out, {"velmora-cli (Velmora) "}},
        {"help purge", 0, Stream::Out, {"usage: velmora-cli purge", "--dry-run"}},
        // Each command's help, exit status 0.
        {"merge --help", 0, Stream::Out, {"usage: velmora-cli merge", "--delete-sources"}},
        {"purge --help", 0, Stream::Out, {"usage: velmora-cli purge", "--today YYYY-MM-DD"}},
        {"info -h", 0, Stream::Out, {"usage: velmora-cli info", "--json"}},
        {"check --help " + packet, 0, Stream::Out, {"usage: velmora-cli check", "area-twice"}},
        // Unknown options, short or long, and missing values are named.
        {"--bogus", 2, Stream::Err, {"unknown option --bogus", "usage:"}},
        {"frobnicate", 2, Stream::Err, {"unknown command frobnicate"}},
        {"merge --bogus a b", 2, Stream::Err, {"merge: unknown option --bogus", "usage:"}},
        {"merge -x a b", 2, Stream::Err, {"merge: unknown option -x"}},
        {"info -k.999", 2, Stream::Err, {"info: unknown option -k"}},
        {"check --json --quiet " + packet, 2, Stream::Err, {"check: --json and --quiet do not"}},
        {"check --bogus " + packet, 2, Stream::Err, {"check: unknown option --bogus"}},
        {"merge " + packet + " --lang", 2, Stream::Err, {"option --lang needs a value (NAME)"}},
        {"purge " + packet + " 30 --today",
         2,
         Stream::Err,
         {"option --today needs a value (YYYY-MM-DD)"}},
        {"purge --yes=no " + packet + " 30", 2, Stream::Err, {"option --yes takes no value"}},
        {"purge --today 2026-13-40 " + packet + " 30",
         2,
         Stream::Err,
         {"--today takes a date YYYY-MM-DD, not 2026-13-40"}},
        // DAYS: a whole number, 0 or more; "-5" is no option and no DAYS either.
        {"purge --yes " + packet + " -5", 2, Stream::Err, {daysRule, "-5"}},
        {"purge --yes " + packet + " -- -5", 2, Stream::Err, {daysRule, "not -5"}},
        {"purge --yes " + packet + " 7.5", 2, Stream::Err, {daysRule, "not 7.5"}},
        {"purge --yes " + packet + " ''", 2, Stream::Err, {daysRule}},
        {"purge --yes " + packet, 2, Stream::Err, {"needs DEST and DAYS"}},
        // --opt=value and --opt value alike, options anywhere, a long option shortened.
        {dryRun + packet + " 30", 0, Stream::Out, {"Dry run, nothing is changed"}},
        {"purge --dry-run --today=2026-12-14 --lang=Italiano " + packet + " 30",
         0,
         Stream::Out,
         {"Prova, nulla viene modificato", "2026-12-14"}},
        {"purge " + packet + " --dry --today 2026-12-14 30 -q", 0, Stream::Out, {"Area  Number"}},
        // The language follows the locale when --lang is not given.
        {dryRun + packet + " 30",
         0,
         Stream::Out,
         {"Prova, nulla viene modificato"},
         "LANG=it_IT.UTF-8"},
        {dryRun + packet + " 30",
         0,
         Stream::Out,
         {"Dry run, nothing is changed"},
         "LC_ALL=C LANG=it_IT.UTF-8"},
        {dryRun + "--lang Inglese " + packet + " 30",
         0,
         Stream::Out,
         {"Dry run, nothing is changed"},
         "LANG=it_IT.UTF-8"},
        // "--" ends the options: a packet whose name starts with "-".
        {"info --json -- -k.999", 0, Stream::Out, {"\"packetId\""}},
        // What standard output cannot take is told on standard error, exit status 1.
        {"--help >/dev/full", 1, Stream::Err, {"cannot write to standard output"}},
        {"--version >/dev/full", 1, Stream::Err, {"cannot write to standard output"}},
        {"merge --help >/dev/full", 1, Stream::Err, {"cannot write to standard output"}},
        {"info " + packet + " >/dev/full",
         1,
         Stream::Err,
         {"velmora-cli: cannot write to standard output"}},
        {dryRun + packet + " 30 >/dev/full", 1, Stream::Err, {"cannot write to standard output"}},
    };
    const ScopedCurrentPath here(dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment + " velmora-cli " + c.args);
        const auto run = RunCli(c.args, c.environment);
        EXPECT_EQ(run.status, c.status) << run.out << "--\n" << run.err;
        const std::string& speaks = c.stream == Stream::Out ? run.out : run.err;
        const std::string& silent = c.stream == Stream::Out ? run.err : run.out;
        for (const auto& word : c.words) {
            EXPECT_NE(speaks.find(word), std::string::npos) << word << "\n" << speaks;
        }
        EXPECT_EQ(silent, "");
    }
    EXPECT_EQ(test::ReadBytes(dir / "kestrove.999"), before);
}

// Every line of every help within 79 columns.
TEST(CliUsage, HelpLinesFitInSeventyNineColumns) {
    for (const char* args :
         {"--help", "merge --help", "purge --help", "info --help", "check --help", ""}) {
        const auto run = RunCli(args);
        std::istringstream lines(run.out + run.err);
        std::string line;
        int count = 0;
        while (std::getline(lines, line)) {
            ++count;
            EXPECT_LE(line.size(), 79u) << args << ": " << line;
        }
        EXPECT_GT(count, 3) << args;
    }
}

}  // namespace
}  // namespace velmora
