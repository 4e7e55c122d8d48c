// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli info: what a packet holds, read from the archive in place.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "JsonChecks.h"
#include "PacketFixtures.h"
#include "packet/Cp437.h"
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

// Three areas: one with messages and personal mail, one the .mix leaves out, one more whose
// title and the login name hold code page 437 letters.
test::PacketSpec SamplePacket() {
    // Most tests here lean on these numbers: 2 + 0 + 3 = 5 messages and 1 + 0 + 2 = 3 personal. A
    // change to the areas shifts the literal table, the member sizes and the message positions
    // checked below.
    test::PacketSpec spec;
    spec.areas = {test::Area("1", 2), test::Area("4", 0), test::Area("12", 3, "NEWS")};
    spec.areas[0].personal = 1;
    // Area 4 stays in the .inf without a group in the .mix, so info has to show it with zero
    // counts instead of dropping it.
    spec.areas[1].inMix = false;
    spec.areas[2].personal = 2;
    spec.areas[2].title = "Caf\x82 talk";
    // A hex escape takes in every hex digit that follows it, so \x82 and \x94 must be followed by
    // something else, here a space and an "l".
    spec.loginName = "Ren\x82 M\x94ller";
    spec.header.setHostAddress(2, 332, 100, 5);
    spec.header.setPacketVersion(3);
    return spec;
}

TEST(CliInfo, TextShowsHeaderAreasTotalAndMembers) {
    test::TempDir dir;
    const auto spec = SamplePacket();
    test::WritePacketArchive(spec, dir / "kestrove.999");
    // The .dat size is summed from the message texts, since their length comes from the fixture.
    // The sum also holds the .dat to the bare texts, with nothing between them.
    std::size_t datSize = 0;
    for (const auto& area : spec.areas) {
        for (const auto& m : area.messages) datSize += m.text.size();
    }

    const auto run = RunCli("info " + Quoted(dir / "kestrove.999"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string datRow = "kestrove.dat  " + std::to_string(datSize) + "\n";
    // The fixed sizes follow from the sample: .inf 1230 + 3 areas x 80 = 1470, .mix 2 groups x 14
    // = 28 because area 4 has none, .fti 5 messages x 186 = 930, .xti 5 x 2 = 10. The whole output
    // is compared, so column widths and blank lines count too.
    EXPECT_EQ(run.out,
              "Packet id:       kestrove\n"
              "Login name:      Ren\u00e9 M\u00f6ller\n"
              "System name:     Kestrove BBS\n"
              "Host address:    2:332/100.5\n"
              "Packet version:  3\n"
              "\n"
              "Area   Tag      Messages  Personal  Title\n"
              "1      TAG1            2         1  Area 1\n"
              "4      TAG4            0         0  Area 4\n"
              "12     TAGNEWS         3         2  Caf\u00e9 talk\n"
              "Total                  5         3\n"
              "\n"
              "Member        Size\n"
              "kestrove.inf  1470\n"
              "kestrove.mix  28\n"
              "kestrove.fti  930\n" +
                  datRow + "kestrove.xti  10\n");
}

// One row of counts, filled from the text table, the JSON and the index alike so that the three
// can be compared field by field.
struct TableRow {
    std::int64_t messages;
    std::int64_t personal;
};

// The rows of the text's area table by area number ("Total" too): the two counts follow the
// number and the tag. Every area of these packets has a tag.
std::map<std::string, TableRow> AreaTable(const std::string& text) {
    std::map<std::string, TableRow> rows;
    std::istringstream lines(text);
    std::string line;
    // Set by the heading line. The lines before it, such as the packet id, are skipped, as they
    // would not parse as rows.
    bool inTable = false;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string number, tag;
        TableRow row{};
        // rfind with position 0 tests for a prefix. A title such as "Area 1" stands at the end of
        // its row and so does not pass for the heading.
        if (line.rfind("Area ", 0) == 0) {
            inTable = true;
        } else if (inTable && line.rfind("Total ", 0) == 0) {
            // The total row has no tag, so the counts come one word earlier than in an area row.
            // The loop must stop here, or the member table below would be read as areas.
            words >> number >> row.messages >> row.personal;
            rows[number] = row;
            break;
        } else if (inTable) {
            // The title is left unread at the end of the line, so it may hold blanks or be of any
            // length.
            words >> number >> tag >> row.messages >> row.personal;
            rows[number] = row;
        }
    }
    return rows;
}

// The counts of both forms against the packet's own index, on packets of several shapes.
TEST(CliInfo, CountsAreThoseOfTheIndex) {
    std::vector<test::PacketSpec> packets(4, SamplePacket());
    packets[1].capitals = true;
    // The areas are out of numeric order and one is empty: 20 + 1 + 0 = 21 messages, 4 of them
    // personal. Rows are matched by number through maps, so this test says nothing about their
    // order.
    packets[2].areas = {test::Area("7", 20), test::Area("3", 1), test::Area("250", 0)};
    packets[2].areas[0].personal = 4;
    packets[3].areas.clear();  // no areas, no messages
    for (const auto& spec : packets) {
        SCOPED_TRACE(spec.areas.size());
        test::TempDir dir;
        test::WritePacketArchive(spec, dir / "kestrove.999");
        const auto index = test::ReadPacketArchive(dir / "kestrove.999", "kestrove");

        const auto text = RunCli("info " + Quoted(dir / "kestrove.999"));
        const auto json = RunCli("info --json " + Quoted(dir / "kestrove.999"));
        ASSERT_EQ(text.status, 0) << text.err;
        ASSERT_EQ(json.status, 0) << json.err;
        const auto table = AreaTable(text.out);
        const auto doc = ParsedOrFail(json.out);

        std::map<std::string, TableRow> fromJson;
        for (const auto& area : Items(doc.at("areas"))) {
            fromJson[String(area.at("numberText"))] = {Integer(area.at("messages")),
                                                   Integer(area.at("personal"))};
        }
        std::map<std::string, TableRow> fromIndex;
        // Each area of the .inf starts at zero, which gives an area without a group, like 4, its
        // expected row. The groups are added on top, and operator[] makes a row for a group whose
        // number is not in the list.
        for (const auto& area : index.areas) fromIndex[ShownText(area.areaNumber())] = {0, 0};
        TableRow total{0, 0};
        for (const auto& group : index.groups) {
            auto& row = fromIndex[ShownText(group.record.areaNumber())];
            row.messages += group.record.totalMessages();
            row.personal += group.record.personalMessages();
            total.messages += group.record.totalMessages();
            total.personal += group.record.personalMessages();
        }
        // The sizes are compared first because fromJson[number] below would quietly create a zero
        // row for a missing area. The text table has one row more, its total: with no areas at all
        // that is 0 + 1.
        ASSERT_EQ(fromJson.size(), fromIndex.size());
        ASSERT_EQ(table.size(), fromIndex.size() + 1) << text.out;
        for (const auto& [number, row] : fromIndex) {
            EXPECT_EQ(fromJson[number].messages, row.messages) << number;
            EXPECT_EQ(fromJson[number].personal, row.personal) << number;
            EXPECT_EQ(table.at(number).messages, row.messages) << number;
            EXPECT_EQ(table.at(number).personal, row.personal) << number;
        }
        EXPECT_EQ(table.at("Total").messages, total.messages);
        EXPECT_EQ(table.at("Total").personal, total.personal);
        EXPECT_EQ(Integer(doc.at("total").at("messages")), total.messages);
        EXPECT_EQ(Integer(doc.at("total").at("personal")), total.personal);
        EXPECT_EQ(static_cast<std::int64_t>(Items(doc.at("messages")).size()), total.messages);
    }
}

// Compares the JSON with the packet's own index, message by message. One message is given quotes,
// a backslash, a tab, control characters and padding, to show that they survive escaping and
// parsing.
TEST(CliInfo, JsonHasEveryMessageInIndexOrder) {
    test::TempDir dir;
    auto spec = SamplePacket();
    // The second message of area 12. Area 1 puts its two messages at 0 and 1 and area 4 has none,
    // so area 12 begins at 2 and this one is messages[3] in the JSON.
    auto& odd = spec.areas[2].messages[1];
    odd.from = "Jos\x82 \"Q\" Back\\slash";
    odd.to = "Tab\there  ";  // trailing blanks are padding
    // ESC followed by [2J is the terminal sequence that clears the screen. Written raw, it would
    // act on the terminal of whoever runs the command.
    odd.subject = std::string("ctl \x01\x1b[2J end");
    odd.date = "31 Dec 99  23:59:59";
    odd.number = 4242;
    odd.text = std::string(700, 'x');
    test::WritePacketArchive(spec, dir / "kestrove.999");
    const auto index = test::ReadPacketArchive(dir / "kestrove.999", "kestrove");

    const auto run = RunCli("info --json " + Quoted(dir / "kestrove.999"));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto doc = ParsedOrFail(run.out);
    EXPECT_EQ(String(doc.at("packetId")), "kestrove");
    EXPECT_EQ(String(doc.at("loginName")), "Ren\u00e9 M\u00f6ller");
    EXPECT_EQ(String(doc.at("systemName")), "Kestrove BBS");
    EXPECT_EQ(String(doc.at("hostAddress")), "2:332/100.5");
    EXPECT_EQ(Integer(doc.at("host").at("point")), 5);
    EXPECT_EQ(Integer(doc.at("packetVersion")), 3);
    EXPECT_EQ(String(doc.at("areas").at(1).at("title")), "Area 4");
    // "listed" speaks of the area list in the .inf, so it is true for area 4 although the .mix has
    // no group for it.
    EXPECT_TRUE(doc.at("areas").at(1).at("listed").get<bool>());
    EXPECT_EQ(String(doc.at("areas").at(2).at("title")), "Caf\u00e9 talk");
    EXPECT_EQ(Items(doc.at("members")).size(), 5u);
    EXPECT_EQ(String(doc.at("members").at(0).at("name")), "kestrove.inf");
    EXPECT_EQ(Integer(doc.at("members").at(0).at("size")), 1470);

    // Each message becomes one string with its fields joined by bars. Comparing the two vectors
    // then checks the fields, the count and the order at once, and a failure prints the messages
    // that differ.
    std::vector<std::string> expected;
    for (const auto& group : index.groups) {
        for (const auto& m : group.messages) {
            expected.push_back(ShownText(group.record.areaNumber()) + "|" +
                               std::to_string(m.record.messageNumber()) + "|" +
                               ShownText(m.record.from()) + "|" + ShownText(m.record.to()) + "|" +
                               ShownText(m.record.subject()) + "|" + ShownText(m.record.date()) +
                               "|" + std::to_string(m.text.size()));
        }
    }
    std::vector<std::string> listed;
    for (const auto& m : Items(doc.at("messages"))) {
        listed.push_back(String(m.at("areaText")) + "|" + std::to_string(Integer(m.at("number"))) +
                         "|" + String(m.at("from")) + "|" + String(m.at("to")) + "|" +
                         String(m.at("subject")) + "|" + String(m.at("date")) + "|" +
                         std::to_string(Integer(m.at("textLength"))));
    }
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(String(doc.at("messages").at(3).at("from")), "Jos\u00e9 \"Q\" Back\\slash");
    EXPECT_EQ(String(doc.at("messages").at(3).at("to")), "Tab\there");
    EXPECT_EQ(String(doc.at("messages").at(3).at("subject")), std::string("ctl \x01\x1b[2J end"));
    EXPECT_EQ(Integer(doc.at("messages").at(3).at("textLength")), 700);
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);  // escaped, never raw

    // The table shows no control character to the terminal either.
    const auto text = RunCli("info " + Quoted(dir / "kestrove.999"));
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out.find('\x1b'), std::string::npos);
}

TEST(CliInfo, AGroupOutsideTheAreaListStillCounts) {
    test::TempDir dir;
    const auto folder = dir / "packet";
    test::WritePacketFolder(SamplePacket(), folder);
    // Groups are 14 bytes long and area 4 has none, so offset 14 is where the second group, area
    // 12, begins. The length 3 is given because a string made from the bare literal would end
    // before the NUL that closes the number.
    test::PatchFile(folder / "kestrove.mix", 14, std::string("77\0", 3));  // was area 12
    test::ZipFolder(folder, dir / "kestrove.999");

    const auto json = RunCli("info --json " + Quoted(dir / "kestrove.999"));
    ASSERT_EQ(json.status, 0) << json.err;
    const auto doc = ParsedOrFail(json.out);
    // The three areas of the .inf come first, then 77, which is known from the .mix alone. Its
    // three messages remain in the total, and the last of them is messages[4].
    ASSERT_EQ(Items(doc.at("areas")).size(), 4u);
    EXPECT_EQ(Integer(doc.at("areas").at(2).at("messages")), 0);  // 12, now without a group
    EXPECT_EQ(String(doc.at("areas").at(3).at("numberText")), "77");
    EXPECT_EQ(Integer(doc.at("areas").at(3).at("number")), 77);
    EXPECT_EQ(Integer(doc.at("areas").at(3).at("messages")), 3);
    EXPECT_FALSE(doc.at("areas").at(3).at("listed").get<bool>());
    EXPECT_EQ(Integer(doc.at("total").at("messages")), 5);
    EXPECT_EQ(String(doc.at("messages").at(4).at("areaText")), "77");
    EXPECT_EQ(Integer(doc.at("messages").at(4).at("area")), 77);

    const auto text = RunCli("info " + Quoted(dir / "kestrove.999"));
    // The newline ties the number to the start of a row. In the next check the counts 3 and 2 are
    // those of the former area 12, with a note where the title would stand.
    EXPECT_NE(text.out.find("\n77   "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("3         2  (only in the .mix, not in the .inf)\n"),
              std::string::npos)
        << text.out;
}

TEST(CliInfo, JsonParsesForPython) {
    if (std::system("python3 -c '' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    test::TempDir dir;
    test::WritePacketArchive(SamplePacket(), dir / "kestrove.999");
    // A pipeline's status is that of its last command, so the result is json.tool's verdict. Empty
    // output from velmora-cli fails as well, since it is not a JSON document.
    const std::string command = test::Quoted(test::CliBinary()) + " info --json " +
                                Quoted(dir / "kestrove.999") +
                                " | python3 -m json.tool >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(CliInfo, Cp437TableCoversTheUpperHalfOnce) {
    std::set<std::string> seen;
    // The counter is an int: an unsigned char would wrap from 0xFF to 0 and the loop would not
    // end.
    for (int b = 0x80; b <= 0xFF; ++b) {
        const std::string utf8 = Cp437ToUtf8(std::string(1, static_cast<char>(b)));
        ASSERT_TRUE(test::Json::accept("\"" + utf8 + "\"")) << b;  // well-formed UTF-8
        // UTF-8 needs two bytes or more from U+0080 on, so this shows that no byte of the upper
        // half turns into an ASCII character.
        EXPECT_GE(utf8.size(), 2u) << b;
        seen.insert(utf8);
    }
    // The set drops duplicates. 0x80 to 0xFF are 128 bytes, so 128 entries mean that no two of
    // them share a character.
    EXPECT_EQ(seen.size(), 128u);
    struct Case {
        std::string bytes;
        std::string utf8;
    };
    // Spot checks of accented letters, box drawing and symbols against known code points. In the
    // last case a control byte stays itself and is not turned into the picture code page 437 has
    // for it.
    for (const auto& c :
         {Case{"\x80\x82\x94\x9a", "\u00c7\u00e9\u00f6\u00dc"},
          Case{"\x9e\xa9\xb0\xc9\xcd\xbb", "\u20a7\u2310\u2591\u2554\u2550\u2557"},
          Case{"\xe1\xe3\xec\xf8\xfb\xfe\xff", "\u00df\u03c0\u221e\u00b0\u221a\u25a0\u00a0"},
          Case{"plain \x01 ascii", "plain \x01 ascii"}}) {
        EXPECT_EQ(Cp437ToUtf8(c.bytes), c.utf8);
    }
    // The length is explicit so that the string runs past the NUL: 4 letters + 2 blanks + 1 NUL +
    // 4 of "junk" = 11. ShownText stops at the NUL, drops the blanks before it and converts \x82.
    EXPECT_EQ(ShownText(std::string("Caf\x82  \0junk", 11)), "Caf\u00e9");
}

TEST(CliInfo, PacketIdFollowsTheArchiveSpelledAsThePacketSpellsIt) {
    struct Case {
        const char* archive;
        bool capitals;
        std::string shown;
    };
    // The archive's name picks the packet whatever its case, and the id is then shown as the
    // members spell it: KESTROVE.MO2 with small-letter members gives "kestrove".
    for (const auto& c :
         {Case{"Kestrove.999", true, "KESTROVE"}, Case{"kestrove.mo1", false, "kestrove"},
          Case{"KESTROVE.MO2", false, "kestrove"}}) {
        SCOPED_TRACE(c.archive);
        test::TempDir dir;
        auto spec = SamplePacket();
        spec.capitals = c.capitals;
        spec.id = "kestrove";
        test::WritePacketArchive(spec, dir / c.archive);
        const auto run = RunCli("info --json " + Quoted(dir / c.archive));
        ASSERT_EQ(run.status, 0) << run.err;
        const auto doc = ParsedOrFail(run.out);
        EXPECT_EQ(String(doc.at("packetId")), c.shown);
        EXPECT_EQ(Integer(doc.at("total").at("messages")), 5);
    }
}

// info and check take the packet id as merge and purge do, from the archive's name: an
// archive whose members are named otherwise holds no packet of that id for either.
TEST(CliInfo, InfoAndCheckAgreeOnThePacketId) {
    test::TempDir dir;
    auto spec = SamplePacket();
    spec.id = "kestrove";
    test::WritePacketArchive(spec, dir / "renamed.zip");
    // The two commands report in different places: info fails with a message on stderr, while
    // check lists the missing member among its findings on stdout.
    const auto info = RunCli("info " + Quoted(dir / "renamed.zip"));
    EXPECT_EQ(info.status, 1);
    EXPECT_NE(info.err.find("the archive holds no renamed.inf"), std::string::npos) << info.err;
    EXPECT_EQ(info.out.find("kestrove"), std::string::npos) << info.out;
    const auto check = RunCli("check " + Quoted(dir / "renamed.zip"));
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("missing-member: renamed.inf is missing"), std::string::npos)
        << check.out;
}

TEST(CliInfo, UnreadablePacketsAndUsage) {
    test::TempDir dir;
    test::WriteBytes(dir / "junk.999", "not an archive");
    const auto spec = SamplePacket();
    // Builds a damaged archive: the packet is written to a folder of its own, damaged there, then
    // zipped under the given name. The name before the dot decides which packet id info will look
    // for.
    const auto packet = [&](const std::string& name, auto damage) {
        const auto folder = dir / (name + ".d");
        test::WritePacketFolder(spec, folder);
        damage(folder);
        test::ZipFolder(folder, dir / name);
        return Quoted(dir / name);
    };
    const auto noMix = packet("kestrove.nm", [](auto& d) { fs::remove(d / "kestrove.mix"); });
    // The id is "other", and neither .inf in the archive bears that name. The expected error shows
    // that info does not settle for one of them.
    const auto twoInf =
        packet("other.ti", [](auto& d) { fs::copy_file(d / "kestrove.inf", d / "second.inf"); });
    // One byte short of the 1230-byte header, the largest size that must still be refused.
    const auto shortInf =
        packet("kestrove.si", [](auto& d) { fs::resize_file(d / "kestrove.inf", 1229); });
    // Used twice: with --json it must fail, since the messages are listed from the .fti, and
    // without it must succeed.
    const auto noFti = packet("kestrove.nf", [](auto& d) { fs::remove(d / "kestrove.fti"); });
    test::WritePacketArchive(spec, dir / "kestrove.bad");
    test::SpoilMemberData(dir / "kestrove.bad", "kestrove.fti");
    const auto spoiledFti = Quoted(dir / "kestrove.bad");

    // err is a piece of text to be found in stderr, not the whole of it. Status 2 stands for a
    // wrong command line, 1 for a packet that cannot be read.
    struct Case {
        std::string args;
        int status;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"info", 2, "usage:"},
        {"info --json", 2, "usage:"},
        {"info --bogus " + noMix, 2, "unknown option --bogus"},
        {"info " + noMix + " " + noMix, 2, "usage:"},
        {"info " + Quoted(dir / "absent.999"), 1, "cannot open"},
        {"info " + Quoted(dir / "junk.999"), 1, "cannot open"},
        {"info " + noMix, 1, "the archive holds no kestrove.mix"},
        {"info " + twoInf, 1, "the archive holds no other.inf"},
        {"info " + shortInf, 1, "kestrove.inf holds 1229 bytes, less than its 1230-byte header"},
        {"info --json " + noFti, 1, "the archive holds no kestrove.fti"},
        // Read through before anything is written: no half document.
        {"info --json " + spoiledFti, 1, "cannot read kestrove.fti from the archive"},
    };
    for (const auto& c : cases) {
        const auto run = RunCli(c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << c.args << "\n" << run.err;
        EXPECT_EQ(run.out, "") << c.args;
    }
    // The table needs no .fti.
    EXPECT_EQ(RunCli("info " + noFti).status, 0);
}

}  // namespace
}  // namespace velmora
