// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli check: a packet judged as the Merge and the Purge judge it.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "PacketFixtures.h"
#include "support/PacketBuilder.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::Quoted;
using test::RunCli;

// Two areas of messages, a third without a .mix group.
test::PacketSpec SoundPacket() {
    test::PacketSpec spec;
    // Other tests count on these figures: five messages in all, two of them in area 2, and a .mix
    // of two 14-byte records. Changing a count here changes the lines EachDamageIsNamed expects.
    spec.areas = {test::Area("1", 3), test::Area("2", 2), test::Area("3", 0)};
    spec.areas[2].inMix = false;
    return spec;
}

// The packet passes check, is purged of its old mail, and passes check again.
void ExpectSoundBeforeAndAfterAPurge(const fs::path& packet) {
    // The output must be exactly "ok" and a newline, so a fault that merge and purge get past
    // would fail here too.
    auto run = RunCli("check " + Quoted(packet));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "ok\n");

    // --yes is needed because RunCli leaves standard input empty, so the purge's question could
    // not be answered. --today fixes the day the 30 days are counted from, which keeps the result
    // the same whenever the test runs. A failed purge stops the helper here, since the second
    // check would then judge an unpurged packet.
    const auto purged = RunCli("purge --yes --today 1996-08-15 " + Quoted(packet) + " 30");
    ASSERT_EQ(purged.status, 0) << purged.out << purged.err;
    run = RunCli("check " + Quoted(packet));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "ok\n");
}

TEST(CliCheck, EveryPacketTheBuilderMakesIsSound) {
    // Each variant starts from a fresh SoundPacket and changes one aspect of it, and the name
    // beside it tells in a failure which variant was refused.
    std::vector<std::pair<const char*, test::PacketSpec>> packets;
    packets.emplace_back("plain", SoundPacket());
    auto capitals = SoundPacket();
    capitals.capitals = true;
    packets.emplace_back("capitals", capitals);
    // The .xti is optional: leaving it out gives no missing-member line, unlike the four other
    // members tried in EachDamageIsNamed.
    auto noXti = SoundPacket();
    noXti.withXti = false;
    packets.emplace_back("no .xti", noXti);
    auto scattered = SoundPacket();
    // With gaps between the texts and their order reversed, a check that expected each text to
    // start where the previous one ends would report faults here.
    scattered.datGap = 7;
    scattered.reverseDat = true;
    packets.emplace_back("gaps, texts in reverse", scattered);
    auto extras = SoundPacket();
    extras.newFiles = std::vector<std::string>{"A.ZIP  a file"};
    extras.bulletins = {{"bull.1", "a bulletin"}};
    extras.extraFiles = {{"readme.txt", "x"}};
    // Lengths declared outright must pass when they are the standard ones. The same 1230, 80, 14
    // and 186 serve EachDamageIsNamed as sizes and offsets when it damages the members.
    extras.header.setDeclaredLengths(1230, 80, 14, 186);
    packets.emplace_back("new files, bulletins, declared lengths", extras);
    auto emptyText = SoundPacket();
    // Area 3 holds no messages, so this one is the last of the packet. Its empty text has no bytes
    // to find and must not be counted as lying outside the .dat.
    emptyText.areas[1].messages.push_back(test::Msg(""));
    packets.emplace_back("empty last text", emptyText);
    test::PacketSpec empty;
    empty.withXti = false;
    packets.emplace_back("no areas", empty);

    for (const auto& [what, spec] : packets) {
        SCOPED_TRACE(what);
        test::TempDir dir;
        // The capital K, where the other tests write kestrove, means the run passes only if check
        // does not need the archive's name in lower case.
        test::WritePacketArchive(spec, dir / "Kestrove.999");
        const auto run = RunCli("check " + Quoted(dir / "Kestrove.999"));
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(run.out, "ok\n");
        EXPECT_EQ(run.err, "");
    }
}

TEST(CliCheck, WhatMergeAndPurgeWriteIsSound) {
    test::TempDir dir;
    auto dest = SoundPacket();
    dest.newFiles = std::vector<std::string>{"DEST.ZIP"};
    // One message of 1990 gives the purge that follows the merge something old to drop.
    dest.areas[0].messages[0].date = "01 Jan 90  00:00:00";
    auto source = SoundPacket();
    // Area 2 is in both packets and area 9 in the source alone, so the merge has to extend an
    // existing area as well as add a new one.
    source.areas = {test::Area("2", 4, "b"), test::Area("9", 1)};
    // The source lacks the .xti that the destination has, and its texts are spaced differently, so
    // the merge has to join two unlike layouts.
    source.withXti = false;
    source.datGap = 3;
    test::WritePacketArchive(dest, dir / "kestrove.999");
    test::WritePacketArchive(source, dir / "kestrove.mo1");

    const auto merged =
        RunCli("merge " + Quoted(dir / "kestrove.999") + " " + Quoted(dir / "kestrove.mo1"));
    ASSERT_EQ(merged.status, 0) << merged.out << merged.err;
    ExpectSoundBeforeAndAfterAPurge(dir / "kestrove.999");
}

TEST(CliCheck, MergesOfUnorderedAreaListsAndPurgesOfPersonalMailAreSound) {
    test::TempDir dir;
    // A host that lists its areas backwards; old personal mail in area 10.
    test::PacketSpec dest;
    // Backwards here means 10, 2, 1. Check compares the order of the .mix with the order of the
    // .inf, not with rising area numbers, so this list is sound as long as both agree.
    dest.areas = {test::Area("10", 2), test::Area("2", 1), test::Area("1", 1)};
    for (auto& m : dest.areas[0].messages) {
        m.to = "John Doe";
        m.date = "01 Jan 90  00:00:00";
    }
    // Both messages of area 10 were made personal and old just above, so the count matches them. A
    // purge that dropped the messages but left the 2 standing would be caught as
    // personal-over-total.
    dest.areas[0].personal = 2;
    test::PacketSpec first;
    // The first source lists 2 before 10, the reverse of the destination. The second brings area
    // 5, which neither of the others has, and more messages for area 1.
    first.areas = {test::Area("2", 1, "b"), test::Area("10", 1, "b")};
    test::PacketSpec second;
    second.areas = {test::Area("5", 1, "c"), test::Area("1", 2, "c")};
    test::WritePacketArchive(dest, dir / "kestrove.999");
    test::WritePacketArchive(first, dir / "kestrove.mo1");
    test::WritePacketArchive(second, dir / "kestrove.mo2");

    const auto merged = RunCli("merge " + Quoted(dir / "kestrove.999") + " " +
                               Quoted(dir / "kestrove.mo1") + " " + Quoted(dir / "kestrove.mo2"));
    ASSERT_EQ(merged.status, 0) << merged.out << merged.err;
    ExpectSoundBeforeAndAfterAPurge(dir / "kestrove.999");
}

TEST(CliCheck, EachDamageIsNamed) {
    using Damage = std::function<void(const fs::path&)>;
    struct Case {
        const char* what;
        Damage damage;
        std::vector<std::string> lines;  // the start of each line printed
        bool enginesGoOn = false;        // a fault merge and purge get past
    };
    // Each damage is applied to the loose files of a SoundPacket, so the numbers in the expected
    // lines follow from its five messages. Cutting the .fti to 4 * 186 + 100 bytes, for example,
    // leaves four whole records and part of a fifth, hence "holds 4 records".
    const std::vector<Case> cases = {
        {"truncated .fti",
         [](auto& d) { fs::resize_file(d / "kestrove.fti", 4 * 186 + 100); },
         {"short-fti: kestrove.fti holds 4 records; the .mix announces 5 messages"}},
        {"text beyond the .dat",
         [](auto& d) {
             // The last text ends where the .dat ends, so taking one byte away puts message 5
             // outside and leaves the other four inside.
             fs::resize_file(d / "kestrove.dat", fs::file_size(d / "kestrove.dat") - 1);
         },
         {"text-outside-dat: 1 text(s) outside kestrove.dat; the first is message 5"}},
        {"non-standard declared length",
         [](auto& d) { test::PatchFile(d / "kestrove.inf", 982, test::LittleEndianWord(190)); },
         {"declared-length: the header declares ftiRecordLength 190; expected 0 or 186"}},
        {"short .mix",
         [](auto& d) { fs::resize_file(d / "kestrove.mix", 14 + 9); },
         {"partial-mix-record: kestrove.mix is 23 bytes long"}},
        {"missing member",
         [](auto& d) { fs::remove(d / "kestrove.dat"); },
         {"missing-member: kestrove.dat is missing"}},
        {"members under another name",
         [](auto& d) {
             // All five members are renamed, yet four lines are expected, because a packet without
             // an .xti is sound.
             for (const char* ext : {".inf", ".mix", ".fti", ".dat", ".xti"}) {
                 fs::rename(d / ("kestrove" + std::string(ext)), d / ("other" + std::string(ext)));
             }
         },
         {"missing-member: kestrove.inf is missing", "missing-member: kestrove.mix is missing",
          "missing-member: kestrove.fti is missing", "missing-member: kestrove.dat is missing"}},
        {".xti of odd length",
         [](auto& d) { fs::resize_file(d / "kestrove.xti", 9); },
         {"odd-xti-length: kestrove.xti is 9 bytes long, an odd length"},
         true},
        {".mix out of order",
         [](auto& d) {
             // The .mix holds two records of 14 bytes. Moving the first behind the second gives
             // area 2, then area 1, while the .inf still lists 1 before 2, so area 1 is the one
             // reported.
             const auto mix = test::ReadBytes(d / "kestrove.mix");
             test::WriteBytes(d / "kestrove.mix", mix.substr(14) + mix.substr(0, 14));
         },
         {"mix-out-of-order: area '1' of kestrove.mix is out of the .inf's area order"},
         true},
        {"an area listed twice",
         [](auto& d) { test::PatchFile(d / "kestrove.inf", 1230 + 2 * 80, "2"); },
         {"area-twice: area '2' is listed more than once in kestrove.inf"},
         true},
        {"more personal than messages",
         [](auto& d) { test::PatchFile(d / "kestrove.mix", 14 + 8, test::LittleEndianWord(3)); },
         {"personal-over-total: kestrove.mix: area '2' counts 3 personal of 2 messages"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        test::WritePacketFolder(SoundPacket(), dir / "packet");
        c.damage(dir / "packet");
        // Zipping comes after the damage, so the archive itself opens normally and check meets the
        // fault inside a member.
        test::ZipFolder(dir / "packet", dir / "kestrove.999");

        const auto run = RunCli("check " + Quoted(dir / "kestrove.999"));
        // A fault that merge and purge get past still makes the status 1. The ending of the
        // printed line tells the two kinds apart.
        EXPECT_EQ(run.status, 1);
        std::vector<std::string> lines;
        // Splits the output at its newlines without adding an empty line after the last: "a\nb\n"
        // gives a from 0, b from 2, and then at is 4, the size, which ends the loop. A last line
        // without a newline is taken to the end.
        for (std::size_t at = 0; at < run.out.size();) {
            const auto end = run.out.find('\n', at);
            lines.push_back(run.out.substr(at, end - at));
            at = end == std::string::npos ? run.out.size() : end + 1;
        }
        // This has to stop the test on a mismatch, because the loop below uses the index of a
        // printed line to read the expected ones.
        ASSERT_EQ(lines.size(), c.lines.size()) << run.out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].substr(0, c.lines[i].size()), c.lines[i]);
            // Compared in both directions: the ending must be there for a fault the engines get
            // past and absent for one that stops them.
            EXPECT_EQ(lines[i].ends_with(" (merge and purge go on)"), c.enginesGoOn) << lines[i];
        }
        // The KIND stays the token scripts read; what follows the detail is in the language.
        if (c.enginesGoOn) {
            const auto italian = RunCli("check " + Quoted(dir / "kestrove.999"), "LANGUAGE=it");
            // Takes the expected text up to and including its colon, such as "odd-xti-length:",
            // and requires the Italian output to start with it.
            EXPECT_EQ(italian.out.rfind(c.lines[0].substr(0, c.lines[0].find(':') + 1), 0), 0u)
                << italian.out;
            EXPECT_NE(italian.out.find(" (unione e pulizia proseguono)\n"), std::string::npos)
                << italian.out;
        }
    }
}

TEST(CliCheck, AMemberThatDoesNotComeOutIsUnreadableAndMissing) {
    test::TempDir dir;
    test::WritePacketArchive(SoundPacket(), dir / "kestrove.999");
    // The spoiled member is still listed in the archive but its data cannot be extracted. Two
    // lines are therefore expected, the cause first and then the absence that follows from it.
    test::SpoilMemberData(dir / "kestrove.999", "kestrove.fti");
    const auto run = RunCli("check " + Quoted(dir / "kestrove.999"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "unreadable-member: cannot extract kestrove.fti\n"
              "missing-member: kestrove.fti is missing\n");
}

TEST(CliCheck, UsageAndArchivesThatCannotBeOpened) {
    test::TempDir dir;
    test::WriteBytes(dir / "junk.999", "not an archive");
    struct Case {
        std::string args;
        int status;
        std::string err;
    };
    // A command line that cannot be understood ends with 2, an archive that cannot be opened with
    // 1. -q and --json exclude each other, so giving both counts as a usage error.
    for (const auto& c : {Case{"check", 2, "usage:"}, Case{"check -q --json a.999", 2, "usage:"},
                          Case{"check --bogus a.999", 2, "unknown option --bogus"},
                          Case{"check " + Quoted(dir / "junk.999"), 1, "cannot open"},
                          Case{"check " + Quoted(dir / "absent.999"), 1, "cannot open"}}) {
        const auto run = RunCli(c.args);
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << c.args << "\n" << run.err;
        EXPECT_EQ(run.out, "") << c.args;
    }
}

}  // namespace
}  // namespace velmora
