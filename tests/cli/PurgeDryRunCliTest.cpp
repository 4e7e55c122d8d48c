// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli purge --dry-run: the list of what a purge would drop, and nothing changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CliRunner.h"
#include "JsonChecks.h"
#include "PacketFixtures.h"
#include "support/PacketBuilder.h"
#include "support/PacketReader.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::Integer;
using test::Items;
using test::ParsedOrFail;
using test::Quoted;
using test::RunCli;
using test::String;

// Builds packets in temporary folders, runs velmora-cli purge over them and compares the dry run's
// text and JSON with what a real purge leaves behind. The first test takes its snapshots, then
// does the dry run, then the purge on the same archive; the order matters, because the purge
// changes the file. Results that depend on an age are pinned with --today, so they don't drift
// with the clock. The later tests cover refusals and the options that keep marked or unread
// messages.
constexpr const char* kToday = "2026-12-14";

// Every date form the purge reads, and the ones it cannot, around the edges of the DAYS tried
// below (ages counted to kToday).
const std::vector<std::string> kDates = {
    "14 Dec 26  10:00:00",  // 0
    "15 Nov 26  10:00:00",  // 29
    "14 Nov 26  09:00:00",  // 30
    "01 Jan 20  00:00:00",  // years old
    "14 dec 26  10:00:00",  // month name in small letters: 0
    "5 Dec 26  10:00:00",   // one-digit day: 9
    "06 Dec 126 10:00",     // three-digit year: 8
    "06-Dec-2026 12:00",    // four-digit year: 8
    "07 Dec 26  23:59:59",  // 7
    "12-01-26 12:00:00",    // month first, digits: 13
    "11/01/2026 08:00",     // the same with '/' and four digits: 43
    std::string(20, '\0'),  // undated: 600
    std::string(20, ' '),   // undated: 600
    "10 Xyz 26  10:00:00",  // no month name: January, 338
    "30 Feb 26  10:00:00",  // no such day: cannot be told, counted as 0
    "20 Dec 26  10:00:00",  // future: -6
};

// Two areas with messages, an empty one between them. Message numbers are unique.
test::PacketSpec DatedPacket() {
    // The index of a date in kDates decides the number, sender, subject and area of its message,
    // so a failing number leads straight back to its date: number 4 is kDates[3], "01 Jan 20".
    test::PacketSpec spec;
    spec.areas = {test::Area("1", 0), test::Area("4", 0), test::Area("12", 0)};
    spec.areas[0].tag = "KESTROVE";
    spec.areas[2].tag = "FIDO_SYSOP";
    for (std::size_t i = 0; i < kDates.size(); ++i) {
        auto m = test::Msg("text " + std::to_string(i), kDates[i]);
        // Numbers start at 1 and don't repeat across the areas, so a pair of area and number
        // stands for one message in the sets compared later.
        m.number = static_cast<int>(i + 1);
        m.from = "Sender " + std::to_string(i);
        m.subject = "Subject " + std::to_string(i);
        // Every third date goes to area "1" and the rest to area "12": of the 16 dates, indexes 0,
        // 3, 6, 9, 12 and 15 make six messages in the first and ten in the last. Area "4" is never
        // chosen and stays empty.
        spec.areas[i % 3 == 0 ? 0 : 2].messages.push_back(m);
    }
    return spec;
}

// (area, message number) of every message of a packet archive.
std::set<std::pair<std::string, int>> MessagesOf(const fs::path& archive) {
    // The result is a set, so it is sorted and free of duplicates, which the set_difference in the
    // first test relies on. An area without messages adds no pair.
    std::set<std::pair<std::string, int>> all;
    for (const auto& g : test::ReadPacketArchive(archive, "kestrove").groups) {
        std::string area(g.record.areaNumber());
        // The area number is cut at its first NUL, so that it compares equal to the areaText of
        // the JSON output. Without a NUL, find gives end() and nothing is erased.
        area.erase(std::find(area.begin(), area.end(), '\0'), area.end());
        for (const auto& m : g.messages) all.emplace(area, m.record.messageNumber());
    }
    return all;
}

// Names of the folder's direct entries, sorted because directory_iterator gives them in no fixed
// order and two listings could otherwise differ with nothing changed.
std::vector<std::string> FolderListing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CliPurgeDryRun, ListsExactlyWhatThePurgeDropsAndChangesNothing) {
    const auto spec = DatedPacket();
    // 30 falls on the edge between the ages 29 and 30 in kDates, 1 just above the messages of
    // today, and 601 just above the 600 that undated messages count as. 0 is the case where the
    // purge itself exits with 1.
    for (const std::string days : {"30", "1", "601", "0"}) {
        SCOPED_TRACE("DAYS " + days);
        // Each round gets a fresh folder and archive, since the real purge further down rewrites
        // the archive and the next DAYS must start from all 16 messages.
        test::TempDir dir;
        const fs::path dest = dir / "kestrove.999";
        test::WritePacketArchive(spec, dest);
        // These three snapshots must be taken before any command runs: bytes and listing show that
        // the dry run left everything alone, and the message set is the base for working out what
        // the purge dropped.
        const auto before = test::ReadBytes(dest);
        const auto listing = FolderListing(dir.path());
        const auto all = MessagesOf(dest);

        const auto run = RunCli("purge --dry-run --json --today " + std::string(kToday) + " " +
                                Quoted(dest) + " " + days);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        // Comparing the raw bytes catches even a rewrite that keeps the same messages; the listing
        // catches a file left beside the archive.
        EXPECT_EQ(test::ReadBytes(dest), before);
        EXPECT_EQ(FolderListing(dir.path()), listing);
        const auto doc = ParsedOrFail(run.out);
        std::set<std::pair<std::string, int>> listed;
        for (const auto& m : Items(doc.at("dropped"))) {
            listed.emplace(String(m.at("areaText")), static_cast<int>(Integer(m.at("number"))));
        }
        // A set swallows duplicates, so its size falls below the length of the JSON list as soon
        // as one message is listed twice.
        EXPECT_EQ(listed.size(), Items(doc.at("dropped")).size());  // each message once

        // The real purge gets the same day, archive and DAYS as the dry run, so any difference
        // between the two results comes from the command and not from its input.
        const auto purged = RunCli("purge --yes --quiet --today " + std::string(kToday) + " " +
                                   Quoted(dest) + " " + days);
        std::set<std::pair<std::string, int>> dropped;
        if (days == "0") {
            // With DAYS 0 the set of dropped messages stays empty, so the comparison below demands
            // that the dry run lists nothing either, though it exits with 0 where the purge exits
            // with 1.
            EXPECT_EQ(purged.status, 1);  // the purge changes nothing
        } else {
            ASSERT_EQ(purged.status, 0) << purged.err;
            const auto left = MessagesOf(dest);
            // What was there before minus what is left is what the purge dropped. Both ranges come
            // from sets with the same ordering, as set_difference requires.
            std::set_difference(all.begin(), all.end(), left.begin(), left.end(),
                                std::inserter(dropped, dropped.end()));
        }
        EXPECT_EQ(listed, dropped);

        // The counts agree with the list, area by area.
        std::map<std::string, std::int64_t> perArea;
        for (const auto& [area, number] : listed) ++perArea[area];
        std::int64_t total = 0;
        for (const auto& area : Items(doc.at("areas"))) {
            // Indexing perArea with an area that has no listed message creates a zero, so the
            // empty area "4" is expected to report 0 dropped.
            EXPECT_EQ(Integer(area.at("dropped")), perArea[String(area.at("numberText"))])
                << String(area.at("numberText"));
            EXPECT_EQ(Integer(area.at("kept")),
                      Integer(area.at("messages")) - Integer(area.at("dropped")));
            total += Integer(area.at("dropped"));
        }
        // The empty area has a row too, so the areas can't be built from the dropped messages
        // alone.
        EXPECT_EQ(Items(doc.at("areas")).size(), 3u);
        EXPECT_EQ(Integer(doc.at("total").at("dropped")), static_cast<std::int64_t>(listed.size()));
        EXPECT_EQ(total, static_cast<std::int64_t>(listed.size()));
        EXPECT_EQ(Integer(doc.at("total").at("messages")),
                  static_cast<std::int64_t>(kDates.size()));
        EXPECT_EQ(String(doc.at("today")), kToday);
    }
}

// One message for each way a date can turn out with 30 days: 43 days old, undated (counted as
// 600), not readable, and one day old. The first two are dropped and the last two kept.
TEST(CliPurgeDryRun, ShowsEachMessageAsWrittenWithItsAge) {
    test::TempDir dir;
    test::PacketSpec spec;
    spec.areas = {test::Area("1", 0)};
    spec.areas[0].tag = "CAFFE";
    auto old = test::Msg("old", "01 Nov 26  10:00:00");
    old.number = 7;
    // In code page 437, 0x82 is e with an acute accent and 0x94 is o with an umlaut. The output
    // must be UTF-8, so the checks look for the byte pairs c3 a9 and c3 b6.
    old.from = "Ren\x82 M\x94ller";              // code page 437
    old.subject = "Caf\x82 \x1b[31mred\x1b[0m";  // an escape sequence from the packet
    auto undated = test::Msg("undated", std::string(20, '\0'));
    undated.number = 8;
    auto unreadable = test::Msg("unreadable", "31 Apr 26  10:00:00");
    unreadable.number = 9;
    auto young = test::Msg("young", "13 Dec 26  10:00:00");
    young.number = 10;
    spec.areas[0].messages = {old, undated, unreadable, young};
    test::WritePacketArchive(spec, dir / "kestrove.999");
    const std::string dest = Quoted(dir / "kestrove.999");

    const auto text = RunCli("purge --dry-run --today 2026-12-14 " + dest + " 30");
    ASSERT_EQ(text.status, 0) << text.err;
    // The escape byte must not reach a terminal as it is: the table shows "?" in its place, while
    // the JSON check further down gets the byte back after parsing.
    EXPECT_EQ(text.out.find('\x1b'), std::string::npos) << text.out;  // plain text
    // rfind with position 0 can only match at the start, so this asks for the sentence to be the
    // very first output, not merely somewhere in it.
    EXPECT_EQ(text.out.rfind("Dry run, nothing is changed: a purge of 30 days, counted to "
                             "2026-12-14, would drop 2 of 4 messages.\n",
                             0),
              0u)
        << text.out;
    // The undated message shows a blank date but still an age of 600. Sender and subject of the
    // second row are what test::Msg fills in, since only the first message sets its own.
    EXPECT_NE(text.out.find("Area  Number  Date                 Age  From          Subject\n"
                            "1          7  01 Nov 26  10:00:00   43  Ren\xc3\xa9 M\xc3\xb6ller   "
                            "Caf\xc3\xa9 ?[31mred?[0m\n"
                            "1          8                       600  Alice Sender  Hello\n\n"),
              std::string::npos)
        << text.out;
    // The two kept are the young message and the one with the unreadable date: the area table
    // counts both alike, and only the separate list tells them apart.
    EXPECT_NE(text.out.find("Area   Tag    Messages   Dropped      Kept\n"
                            "1      CAFFE         4         2         2\n"
                            "Total                4         2         2\n"),
              std::string::npos)
        << text.out;

    // --quiet: the tables alone.
    const auto quiet = RunCli("purge --dry-run --quiet --today 2026-12-14 " + dest + " 30");
    EXPECT_EQ(quiet.out.rfind("Area  Number", 0), 0u) << quiet.out;

    // A date that cannot be read keeps its message whatever DAYS is; it is listed apart, with
    // "?" for its age.
    EXPECT_NE(text.out.find("\n\nKept whatever their age, as their date cannot be read (age ?):\n"
                            "Area  Number  Date                 Age  From          Subject\n"
                            "1          9  31 Apr 26  10:00:00    ?  Alice Sender  Hello\n\n"
                            "Area   Tag"),
              std::string::npos)
        << text.out;
    const auto italian = RunCli("purge --dry-run --lang=Italiano --today 2026-12-14 " + dest + " 30");
    EXPECT_NE(italian.out.find("\nTenuti qualunque sia l'eta', perche' la loro data non si legge"),
              std::string::npos)
        << italian.out;
    const auto json =
        ParsedOrFail(RunCli("purge --dry-run --json --today 2026-12-14 " + dest + " 30").out);
    // The size is asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(Items(json.at("dropped")).size(), 2u);
    const auto& first = json.at("dropped").at(0);
    EXPECT_EQ(String(first.at("from")), "Ren\xc3\xa9 M\xc3\xb6ller");
    EXPECT_EQ(String(first.at("subject")), "Caf\xc3\xa9 \x1b[31mred\x1b[0m");  // escaped by JSON
    EXPECT_EQ(String(first.at("date")), "01 Nov 26  10:00:00");
    EXPECT_EQ(Integer(first.at("age")), 43);
    EXPECT_TRUE(first.at("dateRead").get<bool>());
    ASSERT_EQ(Items(json.at("keptDateNotRead")).size(), 1u);
    EXPECT_EQ(String(json.at("keptDateNotRead").at(0).at("date")), "31 Apr 26  10:00:00");
    EXPECT_FALSE(json.at("keptDateNotRead").at(0).at("dateRead").get<bool>());
    EXPECT_EQ(json.at("days").get<double>(), 30);

    // DAYS is a whole number, 0 or more: a sign or a fraction is refused before anything.
    for (const std::string days : {"-- -1", "7.5", "-1", "30x"}) {
        const auto refused = RunCli("purge --dry-run --today 2026-12-14 " + dest + " " + days);
        EXPECT_EQ(refused.status, 2) << days;
        EXPECT_NE(refused.err.find("DAYS must be a whole number, 0 or more"), std::string::npos)
            << days << "\n"
            << refused.err;
        EXPECT_EQ(refused.out, "") << days;
    }
}

// Two kinds of bad input with a message each: a file that is no archive, and an archive that opens
// but whose packet files disagree.
TEST(CliPurgeDryRun, RefusesWhatThePurgeRefuses) {
    test::TempDir dir;
    test::WriteBytes(dir / "junk.999", "not an archive");
    test::PacketSpec spec;
    spec.areas = {test::Area("1", 3)};
    const auto folder = dir / "short";
    // The packet is written as a loose folder first, so that one file can be shortened before
    // zipping. Cutting bytes from a finished archive would break the archive instead of the packet
    // inside it.
    test::WritePacketFolder(spec, folder);
    // The .fti loses its last record: fewer messages than the .mix counts.
    const auto fti = folder / "kestrove.fti";
    fs::resize_file(fti, fs::file_size(fti) - 186);
    test::ZipFolder(folder, dir / "kestrove.999");

    struct Case {
        std::string args;
        int status;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"purge --dry-run " + Quoted(dir / "junk.999") + " 30", 1, "Specified File is invalid"},
        {"purge --dry-run " + Quoted(dir / "kestrove.999") + " 30", 1,
         "Destination file is invalid"},
        {"purge --yes " + Quoted(dir / "kestrove.999") + " 30", 1, "Destination file is invalid"},
        {"purge --yes --json " + Quoted(dir / "kestrove.999") + " 30", 1,
         "Destination file is invalid"},
    };
    for (const auto& c : cases) {
        const auto run = RunCli(c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << c.args << "\n" << run.err;
        // The message belongs on standard error alone, also with --json, so that whoever parses
        // standard output doesn't meet it there.
        EXPECT_EQ(run.out.find(c.err), std::string::npos) << c.args << "\n" << run.out;
    }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Six old messages in one area (the reader's pairs below) and two young ones in another.
test::PacketSpec MarkedPacket() {
    // The first area's dates are all years old, so under 30 days age keeps none of its messages
    // and only the keep options can. The second area's are one day old and stay for their age.
    test::PacketSpec spec;
    spec.areas = {test::Area("1", 6), test::Area("2", 2)};
    // The first byte tells read from unread and the second holds the mark. The fourth pair is both
    // unread and marked, which shows under which reason such a message is counted.
    const std::array<std::array<std::uint8_t, 2>, 6> pairs = {{
        {0x01, 0x01},  // read, marked for saving
        {0x01, 0x00},  // read
        {0x00, 0x00},  // unread
        {0x00, 0x04},  // unread, marked for printing: kept for the mark
        {0x01, 0x08},  // read, marked for deletion
        {0x01, 0x02},  // read, marked for replying
    }};
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        spec.areas[0].messages[i].date = "01 Jan 20  00:00:00";
        spec.areas[0].messages[i].xti = pairs[i];
    }
    for (auto& m : spec.areas[1].messages) m.date = "13 Dec 26  10:00:00";
    return spec;
}

// Runs the same packet without keep options, with both, and with --keep-unread alone. Columns and
// JSON keys for a reason appear only with the option that brings it in.
TEST(CliPurgeKeep, TheDryRunTellsWhyMessagesStayOnlyWhenAnOptionIsOn) {
    test::TempDir dir;
    const fs::path dest = dir / "kestrove.999";
    test::WritePacketArchive(MarkedPacket(), dest);
    const std::string tail = " --today " + std::string(kToday) + " " + Quoted(dest) + " 30";

    const auto plain = RunCli("purge --dry-run --quiet" + tail);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.out.find("Area   Tag   Messages   Dropped      Kept\n"
                             "1      TAG1         6         6         0\n"),
              std::string::npos)
        << plain.out;

    // Each kept message counts under one reason, so the last three columns add up to Kept: 0 + 3 +
    // 1 = 4. The marks for saving, printing and replying make the 3; the unread message marked for
    // printing counts there and not under Unread. Dropped are the plain read one and the one
    // marked for deletion.
    const auto both = RunCli("purge --dry-run --quiet --keep-marked --keep-unread" + tail);
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_NE(
        both.out.find("Area   Tag   Messages   Dropped      Kept       Age    Marked    Unread\n"
                      "1      TAG1         6         2         4         0         3         1\n"
                      "2      TAG2         2         0         2         2         0         0\n"
                      "Total               8         2         6         2         3         1\n"),
        std::string::npos)
        << both.out;

    const auto json = RunCli("purge --dry-run --json --keep-unread" + tail);
    ASSERT_EQ(json.status, 0) << json.err;
    const auto doc = ParsedOrFail(json.out);
    const auto& first = Items(doc.at("areas")).at(0);
    // With --keep-unread alone the message marked for printing is kept for being unread, so the
    // count is 2 here, where it was 1 with both options on.
    EXPECT_EQ(Integer(first.at("kept")), 2);
    EXPECT_EQ(Integer(first.at("keptForAge")), 0);
    EXPECT_EQ(Integer(first.at("keptForUnread")), 2);
    // The key is left out, not set to 0, when its option is off.
    EXPECT_EQ(first.count("keptForMark"), 0u);
    EXPECT_EQ(Integer(doc.at("total").at("keptForUnread")), 2);
    const auto without = ParsedOrFail(RunCli("purge --dry-run --json" + tail).out);
    EXPECT_EQ(Items(without.at("areas")).at(0).count("keptForAge"), 0u);
}

TEST(CliPurgeKeep, APurgeKeepsTheMarkedAndSavesTheRestInTheArchive) {
    test::TempDir dir;
    const fs::path dest = dir / "kestrove.999";
    test::WritePacketArchive(MarkedPacket(), dest);
    // The test doesn't create the "archive" folder, so a successful run also shows that the purge
    // makes the folder it saves into.
    const fs::path archive = dir / "archive" / "kestrove.999";
    const auto run = RunCli("purge --yes --quiet --keep-marked --save-dropped " + Quoted(archive) +
                            " --today " + std::string(kToday) + " " + Quoted(dest) + " 30");
    ASSERT_EQ(run.status, 0) << run.err;
    // The 5 counts what remains in the whole packet: three marked messages of the first area and
    // two young ones of the second. The 3 deleted are the plain read, the plain unread and the one
    // marked for deletion.
    EXPECT_NE(run.out.find("contains 5 messages . 3 were deleted. Saved: 3 messages in "),
              std::string::npos)
        << run.out;
    const auto left = test::ReadPacketArchive(dest, "kestrove");
    EXPECT_EQ(left.groups[0].messages.size(), 3u);
    const auto saved = test::ReadPacketArchive(archive, "kestrove");
    // Only the area that lost messages is in the saved archive; the second area dropped none and
    // has no group there.
    ASSERT_EQ(saved.groups.size(), 1u);
    EXPECT_EQ(saved.groups[0].messages.size(), 3u);
    // The saved archive must pass as a packet in its own right, not just hold the right number of
    // messages.
    const auto check = RunCli("check " + Quoted(archive));
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.out, "ok\n");

    // The missing value is reported as a usage error, although DEST and DAYS are absent as well.
    const auto missing = RunCli("purge --yes --save-dropped");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("--save-dropped needs a value (ARCHIVE)"), std::string::npos);
}

}  // namespace
}  // namespace velmora
