// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli merge --dry-run tells what the merge then does; --json gives the results of merge
// and purge as documents; --all takes every packet of DEST's system, in the order they were
// made.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "JsonChecks.h"
#include "support/PacketBuilder.h"
#include "support/PacketReader.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::Integer;
using test::Items;
using test::Quoted;
using test::String;

test::PacketSpec Packet(std::vector<test::AreaSpec> areas) {
    test::PacketSpec spec;
    spec.id = "kestrove";
    spec.areas = std::move(areas);
    return spec;
}

// DEST (area 1: 3) and sources: mo1 new mail, tu1 half of it DEST's, we1 all of it mo1's,
// th1 a packet of another id inside, and mo1 named again.
struct Folder {
    test::TempDir dir;
    Folder() {
        test::WritePacketArchive(Packet({test::Area("1", 3)}), dest());
        test::WritePacketArchive(Packet({test::Area("1", 2, "m"), test::Area("2", 4)}),
                                 dir / "kestrove.mo1");
        auto half = Packet({test::Area("1", 2), test::Area("3", 2)});
        test::WritePacketArchive(half, dir / "kestrove.tu1");
        test::WritePacketArchive(Packet({test::Area("2", 4)}), dir / "kestrove.we1");
        auto other = Packet({test::Area("1", 1)});
        other.id = "other";
        test::WritePacketArchive(other, dir / "kestrove.th1");
    }
    fs::path dest() const { return dir / "kestrove.999"; }
    std::string sources() const {
        std::string s;
        for (const char* name : {"kestrove.mo1", "kestrove.tu1", "kestrove.we1", "kestrove.th1",
                                 "kestrove.mo1"}) {
            s += " " + Quoted(dir / name);
        }
        return s;
    }
};

TEST(MergeForecastCli, TheDryRunTellsWhatTheMergeThenDoes) {
    Folder f;
    const std::string before = test::ReadBytes(f.dest());
    const auto forecast = test::RunCli("merge --dry-run --json " + Quoted(f.dest()) + f.sources());
    EXPECT_EQ(forecast.status, 3) << forecast.err;
    EXPECT_EQ(test::ReadBytes(f.dest()), before);  // nothing changed
    const auto dry = test::ParsedOrFail(forecast.out);
    EXPECT_EQ(Integer(dry["format_version"]), 1);
    EXPECT_TRUE(dry["dry_run"].get<bool>());
    EXPECT_EQ(Integer(dry["messages"]), 3 + 6 + 2 + 0);
    const auto& sources = Items(dry["sources"]);
    ASSERT_EQ(sources.size(), 5u);
    const std::vector<std::string> outcomes = {"merged", "merged", "passed over", "refused",
                                               "given twice"};
    const std::vector<std::int64_t> added = {6, 2, 0, 0, 0};
    const std::vector<std::int64_t> leftOut = {0, 2, 4, 0, 0};
    for (std::size_t i = 0; i < sources.size(); ++i) {
        EXPECT_EQ(String(sources[i]["outcome"]), outcomes[i]) << i;
        EXPECT_EQ(Integer(sources[i]["added"]), added[i]) << i;
        EXPECT_EQ(Integer(sources[i]["left_out"]), leftOut[i]) << i;
    }
    EXPECT_EQ(String(sources[3]["why"]), "Source file is invalid");
    const auto& tuAreas = Items(sources[1]["areas"]);
    ASSERT_EQ(tuAreas.size(), 2u);
    EXPECT_EQ(String(tuAreas[0]["area"]), "1");
    EXPECT_EQ(Integer(tuAreas[0]["left_out"]), 2);
    EXPECT_EQ(Integer(tuAreas[1]["added"]), 2);

    // The table says the same, in the same words.
    const auto table = test::RunCli("merge --dry-run " + Quoted(f.dest()) + f.sources());
    EXPECT_EQ(table.status, 3);
    for (const char* line : {"merged", "passed over", "refused: Source file is invalid",
                             "given twice", "Messages in the destination packet: 11"}) {
        EXPECT_NE(table.out.find(line), std::string::npos) << line << "\n" << table.out;
    }
    EXPECT_EQ(test::ReadBytes(f.dest()), before);

    // The merge itself: the same document but for the dry run.
    const auto run = test::RunCli("merge --json " + Quoted(f.dest()) + f.sources());
    EXPECT_EQ(run.status, 3) << run.err;
    auto done = test::ParsedOrFail(run.out);
    EXPECT_FALSE(done["dry_run"].get<bool>());
    done["dry_run"] = true;
    EXPECT_EQ(done, dry);
    EXPECT_EQ(test::DescribeAll(test::ReadPacketArchive(f.dest(), "kestrove")).size(), 11u);
    // The status texts went to standard error.
    EXPECT_NE(run.err.find("Merge successfully."), std::string::npos) << run.err;
}

// Without --delete-sources nothing is asked, but the report still says what was left out.
TEST(MergeForecastCli, TheReportOfAMergeThatAsksNothingSaysWhatWasLeftOut) {
    Folder f;
    const auto run =
        test::RunCli("merge " + Quoted(f.dest()) + " " + Quoted(f.dir / "kestrove.tu1"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Messages already in the destination packet and left out: "
                           "kestrove.tu1: 2. Merge successfully. Now you have 5 messages in "
                           "the destination packet. The source packets were kept"),
              std::string::npos)
        << run.out;
}

TEST(MergeForecastCli, UsageOfTheNewOptions) {
    Folder f;
    for (const std::string& args : {"--all " + Quoted(f.dest()) + " " + Quoted(f.dir / "kestrove.mo1"),
                                   "--archive x " + Quoted(f.dest()) + f.sources(),
                                   "--dry-run --delete-sources " + Quoted(f.dest()) + f.sources()}) {
        const auto run = test::RunCli("merge " + args);
        EXPECT_EQ(run.status, 2) << args;
    }
}

TEST(MergeForecastCli, PurgeGivesItsResultAsJson) {
    test::TempDir dir;
    auto spec = Packet({test::Area("1", 4)});
    spec.areas[0].messages[0].date = "01 Jan 96  10:00:00";
    test::WritePacketArchive(spec, dir / "kestrove.999");
    const auto run = test::RunCli("purge --yes --json --today 1996-08-15 --save-dropped " +
                                  Quoted(dir / "arc" / "kestrove.999") + " " +
                                  Quoted(dir / "kestrove.999") + " 30");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto doc = test::ParsedOrFail(run.out);
    EXPECT_EQ(Integer(doc["format_version"]), 1);
    EXPECT_EQ(String(doc["outcome"]), "rebuilt");
    EXPECT_EQ(Integer(doc["kept"]), 3);
    EXPECT_EQ(Integer(doc["dropped"]), 1);
    EXPECT_EQ(Integer(doc["saved"]), 1);
    EXPECT_EQ(Integer(doc["saved_before"]), 0);
    EXPECT_EQ(fs::path(String(doc["saved_in"])).filename(), "kestrove.999");
}

// The folder of a user who merges by hand: DEST, an archive packet, a reply packet, a packet of
// another system, a file that is no packet, and a week of packets named by weekday, their
// files' times the wrong way round.
TEST(MergeForecastCli, AllTakesEveryNewerPacketOfTheSystemInTheOrderMade) {
    test::TempDir dir;
    test::WritePacketArchive(Packet({test::Area("1", 2)}), dir / "kestrove.999");
    test::WritePacketArchive(Packet({test::Area("9", 2, "arc")}), dir / "kestrove.arc");
    test::WriteZip(dir / "kestrove.new", {{"kestrove.upl", "reply"}, {"00001.msg", "text"}});
    auto otherSystem = Packet({test::Area("1", 1, "o")});
    otherSystem.systemName = "Another BBS";
    test::WritePacketArchive(otherSystem, dir / "kestrove.xx1");
    test::WriteBytes(dir / "kestrove.txt", "not a packet");
    // Made Monday 4 to Sunday 10 August 1996, each with a message of its day.
    const std::vector<std::string> week = {"MO1", "TU1", "WE1", "TH1", "FR1", "SA1", "SU1"};
    const auto now = fs::file_time_type::clock::now();
    for (std::size_t d = 0; d < week.size(); ++d) {
        auto p = Packet({test::Area("1", 1, week[d])});
        const std::string day = std::to_string(4 + d);
        p.areas[0].messages[0].date = (day.size() == 1 ? "0" : "") + day + " Aug 96  12:00:00";
        const fs::path path = dir / ("kestrove." + week[d]);
        test::WritePacketArchive(p, path);
        fs::last_write_time(path, now - std::chrono::hours(24 * static_cast<int>(d)));
    }
    const auto run = test::RunCli("merge --all --dry-run --json --archive " +
                                  Quoted(dir / "kestrove.arc") + " " + Quoted(dir / "kestrove.999"));
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const auto doc = test::ParsedOrFail(run.out);
    std::vector<std::string> taken;
    for (const auto& s : Items(doc["sources"])) taken.push_back(String(s["source"]));
    std::vector<std::string> expected;
    for (const auto& d : week) expected.push_back("kestrove." + d);
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(Integer(doc["messages"]), 2 + 7);
}

}  // namespace
}  // namespace velmora
