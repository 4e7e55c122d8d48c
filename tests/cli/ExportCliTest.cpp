// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli export and search: a packet's mail written as mbox and Maildir and read back by
// Python's mailbox module (mailbox-check.py), exported again, merged and exported, killed.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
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
using test::ParsedOrFail;
using test::Quoted;
using test::RunCli;
using test::String;

// Drives the export, search, info and purge commands over packets written to temporary directories
// and checks the mail that comes out. Most tests start from MailPacket(), whose seven messages fix
// the expected numbers, so a change to it ripples through the counts, flags, dates and texts below
// and through the Python script. Export() builds the command line, RunCli() runs it, and the
// result is judged through JSON, the mailbox files themselves or mailbox-check.py. Several tests
// export to the same target more than once, since a mailbox has to gain each message only once.
constexpr std::uint8_t kRead = 0x01;
// Both are bits of the first xti byte and can be combined. The marked flag sits in the second byte
// instead, as {0, 0x01} of message 3 shows.
constexpr std::uint8_t kReplied = 0x02;

// The recipient is not set, so it keeps the default of MessageSpec; the search for --to '^all$'
// counts on that default matching in all seven messages.
test::MessageSpec Message(int number, std::string from, std::string subject, std::string date,
                          std::string text, std::array<std::uint8_t, 2> xti) {
    test::MessageSpec m;
    m.number = number;
    m.from = std::move(from);
    m.subject = std::move(subject);
    m.date = std::move(date);
    m.text = std::move(text);
    m.xti = xti;
    return m;
}

// The packet mailbox-check.py knows: kludges, code page 437 letters and box drawing, a text
// quoting "From " lines, every form of date, each kind of flag, a REPLY kludge and a reply link.
test::PacketSpec MailPacket() {
    test::PacketSpec spec;
    spec.header.setHostAddress(2, 332, 100, 0);
    test::AreaSpec area;
    area.number = "1";
    area.tag = "FIDO.ITA";
    area.title = "Fidonet Italia, caff\x8a";
    // Bytes above 0x7f are code page 437: 0x82 is é, 0x97 is ù, and 0xc9 0xcd 0xbb draw ╔═╗. Lines
    // starting with 0x01 are kludges and are no part of the text shown to a user. The date
    // 07.08.96 is 7 August, day first, while "sometime" is no date at all and keeps message 5 out
    // of every date range searched for below.
    area.messages = {
        Message(
            1, "Ren\x8a M\x81ller", "Benvenuti", "05 Aug 96  12:00:00",
            " \x01MSGID: 2:332/100 1a2b3c4d\r\x01PID: Velmora 1.0\rCiao a tutti, perch\x82 no?\r"
            "\xc9\xcd\xbb\r\xb3 pi\x97 \xb3\r\r * Origin: Velmora (2:332/100)\r"
            "SEEN-BY: 332/100\r\x01PATH: 332/100\r",
            {kRead, 0}),
        Message(2, "Anna Bianchi", "Re: Benvenuti", "Mon 05 Aug 96 13:00",
                "\x01MSGID: 2:332/200 00000002\r\x01REPLY: 2:332/100 1a2b3c4d\rRispondo.\r",
                {kRead | kReplied, 0}),
        Message(3, "Carlo Verdi", "From lines", "1996-08-06 09:30:00",
                "From the desk of Carlo\r\n>From here on\r\nplain line\r\n", {0, 0x01}),
        Message(4, "Dora Neri", "Italiano", "06 ago 96 10:00", "Data italiana.\r", {0, 0}),
        Message(5, "Elio Gialli", "Senza data", "sometime", "Nessuna data.\r", {0, 0}),
        Message(6, "Fabio Rossi", "Points", "07.08.96 08:15", "Day first with points.\r", {0, 0}),
        Message(7, "Gina Blu", "Digits", "08-08-96 12:00", "Month, day, year.\r", {0, 0}),
    };
    area.messages[0].from = "Ren\x82 M\x81ller";
    // Message 3 has no REPLY kludge, so its link to message 1 exists in this field alone; message
    // 2 has the kludge and not the field.
    area.messages[2].replyTo = 1;
    spec.areas = {area};
    return spec;
}

std::string MailboxCheck() {
    return VELMORA_MAILBOX_CHECK;
}

// The script's verdict is its exit code, 0 for a mailbox that agrees, and its messages go straight
// to the test's own output. A missing python3 gives 127 from the shell and an end by signal gives
// -1, so neither passes for success.
int Python(const std::string& arguments) {
    const std::string command = "python3 " + Quoted(MailboxCheck()) + " " + arguments;
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The format name doubles as the option name, mbox or maildir. `packets` is appended as it stands,
// so the caller quotes each path and may pass several.
std::string Export(const std::string& format, const fs::path& dir, const std::string& packets) {
    return "export --" + format + " " + Quoted(dir) + " " + packets;
}

TEST(CliExport, MboxReadBackByPythonsMailbox) {
    test::TempDir dir;
    test::WritePacketArchive(MailPacket(), dir / "kestrove.999");
    const auto run = RunCli(Export("mbox", dir / "mail", Quoted(dir / "kestrove.999")));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("FIDO.ITA: 7 written, 0 already there."), std::string::npos) << run.out;
    EXPECT_EQ(Python("mbox " + Quoted(dir / "mail" / "FIDO.ITA")), 0);
    // No record of an unfinished append is left.
    for (const auto& entry : fs::directory_iterator(dir / "mail")) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name, "FIDO.ITA");
    }
}

TEST(CliExport, MaildirCheckedFileByFile) {
    test::TempDir dir;
    test::WritePacketArchive(MailPacket(), dir / "kestrove.999");
    const auto run = RunCli(Export("maildir", dir / "mail", Quoted(dir / "kestrove.999")));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Python("maildir " + Quoted(dir / "mail" / "FIDO.ITA")), 0);
    std::multiset<std::string> flags;
    for (const char* sub : {"new", "cur"}) {
        for (const auto& entry : fs::directory_iterator(dir / "mail" / "FIDO.ITA" / sub)) {
            const std::string name = entry.path().filename().string();
            // A Maildir name carries its flags after ":2,", three characters that info + 3 steps
            // over. Message 1 gives "cur S", message 2 "cur RS", message 3 "cur F", and the four
            // without flags lie in new. A multiset fits because the directory order is unspecified
            // and equal entries have to be counted.
            const auto info = name.find(":2,");
            flags.insert(std::string(sub) + " " +
                         (info == std::string::npos ? "" : name.substr(info + 3)));
        }
    }
    EXPECT_EQ(flags, (std::multiset<std::string>{"cur S", "cur RS", "cur F", "new ", "new ", "new ",
                                                 "new "}));
    EXPECT_TRUE(fs::is_empty(dir / "mail" / "FIDO.ITA" / "tmp"));
}

// A second export adds nothing; a merge of overlapping packets adds only what is new.
TEST(CliExport, ExportsAgainOnlyWhatIsNew) {
    for (const std::string format : {"mbox", "maildir"}) {
        SCOPED_TRACE(format);
        test::TempDir dir;
        auto dest = MailPacket();
        test::WritePacketArchive(dest, dir / "kestrove.999");
        ASSERT_EQ(RunCli(Export(format, dir / "mail", Quoted(dir / "kestrove.999"))).status, 0);
        const auto size = [&] {
            std::uintmax_t total = 0;
            for (const auto& e : fs::recursive_directory_iterator(dir / "mail")) {
                if (e.is_regular_file()) total += e.file_size();
            }
            return total;
        };
        const auto before = size();
        const auto again =
            RunCli(Export(format, dir / "mail", Quoted(dir / "kestrove.999")) + " --json");
        ASSERT_EQ(again.status, 0) << again.err;
        const auto json = ParsedOrFail(again.out);
        EXPECT_EQ(Integer(json.at("format_version")), 1);
        EXPECT_EQ(Integer(json.at("written")), 0);
        EXPECT_EQ(Integer(json.at("alreadyThere")), 7);
        EXPECT_EQ(size(), before);

        // A source holding two of the messages again and two new ones, merged into DEST.
        auto source = MailPacket();
        // Messages 1 and 2 stay, 3 to 7 go, and 8 and 9 are new. The merge therefore ends with 7 +
        // 2 = 9 messages; had it taken 1 and 2 twice, alreadyThere would be 9 and not 7.
        auto& messages = source.areas[0].messages;
        messages.erase(messages.begin() + 2, messages.end());
        messages.push_back(
            Message(8, "Hugo Nuovo", "Nuovo", "09 Aug 96  10:00:00", "Nuovo.\r", {0, 0}));
        messages.push_back(
            Message(9, "Ida Nuova", "Nuova", "10 Aug 96  10:00:00", "Nuova.\r", {0, 0}));
        fs::create_directory(dir / "in");
        test::WritePacketArchive(source, dir / "in" / "kestrove.mo1");
        const auto merged = RunCli("merge --quiet " + Quoted(dir / "kestrove.999") + " " +
                                   Quoted(dir / "in" / "kestrove.mo1"));
        ASSERT_EQ(merged.status, 0) << merged.err;
        const auto after =
            RunCli(Export(format, dir / "mail", Quoted(dir / "kestrove.999")) + " --json");
        ASSERT_EQ(after.status, 0) << after.err;
        const auto counts = ParsedOrFail(after.out);
        EXPECT_EQ(Integer(counts.at("written")), 2);
        // The merge left out the two DEST held already: the packet holds each message once.
        EXPECT_EQ(Integer(counts.at("alreadyThere")), 7);
    }
}

// What a killed export leaves (the record of the length and half a message after it) is taken
// back by the next export, which then completes.
TEST(CliExport, TakesBackWhatAKilledExportLeft) {
    test::TempDir dir;
    test::WritePacketArchive(MailPacket(), dir / "kestrove.999");
    const fs::path mbox = dir / "mail" / "FIDO.ITA";
    fs::create_directories(mbox.parent_path());
    {
        // Each of these streams is a temporary that closes at the end of its statement, so the
        // bytes are in the file before file_size() measures it and before the next stream appends.
        std::ofstream(mbox, std::ios::binary) << "From someone Thu Jan  1 00:00:00 1970\n"
                                                 "Subject: kept\nMessage-ID: <kept@x>\n\nKept.\n\n";
    }
    const auto kept = fs::file_size(mbox);
    // The record gives the length the mailbox had before the append, then its name. Cutting the
    // file to that length removes the half message and keeps the older one.
    std::ofstream(dir / "mail" / ".velmora-export-lengths") << kept << " FIDO.ITA\n";
    // The half message bears the Message-ID of message 1, made from 2:332/100 1a2b3c4d. Were it
    // left in place, that message could count as already there and the 7 written expected below
    // would not be reached.
    std::ofstream(mbox, std::ios::binary | std::ios::app)
        << "From half Thu Jan  1 00:00:00 1970\nSubject: Benvenuti\nMessage-ID: "
           "<1a2b3c4d@f100.n332.z2.fidonet.org>\n\nCiao a";

    const auto run = RunCli(Export("mbox", dir / "mail", Quoted(dir / "kestrove.999")));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("FIDO.ITA: an export that was stopped has been taken back."),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("FIDO.ITA: 7 written, 0 already there."), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "mail" / ".velmora-export-lengths"));
    const std::string text = test::ReadBytes(mbox);
    EXPECT_EQ(text.find("Ciao a\n"), std::string::npos);
    EXPECT_EQ(text.rfind("From someone", 0), 0u);
}

// A real kill, at whatever moment it lands: the export run again leaves every message once.
TEST(CliExport, KilledExportRunAgainHoldsEveryMessageOnce) {
    test::TempDir dir;
    test::PacketSpec spec;
    spec.areas = {test::Area("1", 3000), test::Area("2", 3000)};
    for (auto& area : spec.areas) {
        for (auto& m : area.messages) m.text = std::string(2000, 'x') + "\r" + m.text;
    }
    test::WritePacketArchive(spec, dir / "kestrove.999");
    const std::string command = std::string(test::CliBinary()) + " " +
                                Export("mbox", dir / "mail", Quoted(dir / "kestrove.999")) +
                                " --quiet >/dev/null 2>&1";
    // The second round starts on whatever the first one left, so the taking back of a stopped
    // export can itself be interrupted.
    for (const int delayMs : {30, 120}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // exec makes the shell turn into the program, so the child's pid is the export itself and
        // SIGKILL hits it; killing a shell in between could leave the export running. _exit() ends
        // a child whose execl() failed without running the test process's exit handlers.
        if (child == 0) {
            ::execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // An export that has already ended does no harm: its pid cannot be given to another
        // process until waitpid() collects it, so the kill has no effect. Waiting also makes sure
        // that two exports do not run at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    const auto run = RunCli(Export("mbox", dir / "mail", Quoted(dir / "kestrove.999")) + " --json");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto json = ParsedOrFail(run.out);
    EXPECT_EQ(Integer(json.at("written")) + Integer(json.at("alreadyThere")), 6000);
    for (const auto& name : {"1", "2"}) {
        const std::string text = test::ReadBytes(dir / "mail" / ("TAG" + std::string(name)));
        (void)text;
    }
    // Every message once: counted by Message-ID in both mailboxes.
    std::size_t messages = 0;
    std::set<std::string> ids;
    for (const auto& entry : fs::directory_iterator(dir / "mail")) {
        if (entry.path().filename().string().front() == '.') continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("Message-ID: ", 0) == 0) {
                ++messages;
                ids.insert(line);
            }
        }
    }
    EXPECT_EQ(messages, 6000u);
    EXPECT_EQ(ids.size(), 6000u);
}

TEST(CliExport, RefusesWhatItCannotUse) {
    test::TempDir dir;
    test::WritePacketArchive(MailPacket(), dir / "kestrove.999");
    std::ofstream(dir / "not-a-zip.999") << "nothing";
    struct Case {
        std::string arguments;
        int status;
    };
    // Status 2 is a command line that makes no sense: no format, two formats, or no packet. 1
    // means that nothing could be exported, because the packet is unreadable or, in the last row,
    // because the target directory is an existing file. 3 means that one packet was exported and
    // the other refused.
    const Case cases[] = {
        {"export " + Quoted(dir / "kestrove.999"), 2},
        {"export --mbox a --maildir b " + Quoted(dir / "kestrove.999"), 2},
        {"export --mbox " + Quoted(dir / "mail"), 2},
        {Export("mbox", dir / "mail", Quoted(dir / "not-a-zip.999")), 1},
        {Export("mbox", dir / "mail",
                Quoted(dir / "kestrove.999") + " " + Quoted(dir / "not-a-zip.999")),
         3},
        {Export("mbox", dir / "kestrove.999", Quoted(dir / "kestrove.999")), 1},
    };
    for (const auto& c : cases) {
        const auto run = RunCli(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.out << run.err;
    }
}

TEST(CliSearch, FindsByFieldTextDateAndFlags) {
    test::TempDir dir;
    test::WritePacketArchive(MailPacket(), dir / "kestrove.999");
    const std::string packet = " " + Quoted(dir / "kestrove.999");
    struct Case {
        std::string options;
        std::vector<int> numbers;
    };
    // The numbers are expected in the order of the packet. A date limit includes its whole day:
    // --until 1996-08-05 finds message 2, dated 13:00 that day. Patterns ignore case unless
    // --case-sensitive is given, and ^ matches at the start of a line inside the text too, as
    // ">From here on" is the second line of message 3.
    const Case cases[] = {
        {"", {1, 2, 3, 4, 5, 6, 7}},
        {"--from 'müller'", {1}},
        {"--from 'MÜLLER' --case-sensitive", {}},
        {"--subject '^re:'", {2}},
        {"--subject '^re:' --case-sensitive", {}},
        {"--text 'perché'", {1}},
        {"--text 'MSGID'", {}},  // kludges are no part of the text
        {"--text '^>From here'", {3}},
        {"--since 1996-08-06", {3, 4, 6, 7}},
        {"--since 1996-08-06 --until 1996-08-07", {3, 4, 6}},
        {"--until 1996-08-05", {1, 2}},
        {"--unread", {3, 4, 5, 6, 7}},
        {"--marked", {3}},
        {"--area fido.ita --to '^all$'", {1, 2, 3, 4, 5, 6, 7}},
        {"--area OTHER", {}},
    };
    for (const auto& c : cases) {
        const auto run = RunCli("search --json " + c.options + packet);
        // A search that finds nothing ends with 1, as grep does, yet still has to print valid JSON
        // with an empty list.
        ASSERT_EQ(run.status, c.numbers.empty() ? 1 : 0) << c.options << run.err;
        std::vector<int> numbers;
        const auto json = ParsedOrFail(run.out);
        for (const auto& m : Items(json.at("messages"))) {
            numbers.push_back(static_cast<int>(Integer(m.at("number"))));
        }
        EXPECT_EQ(numbers, c.numbers) << c.options;
        EXPECT_EQ(Integer(json.at("found")), static_cast<std::int64_t>(c.numbers.size()));
    }
}

TEST(CliSearch, ShowsTextAndLinesAndRefusesBadPatterns) {
    test::TempDir dir;
    test::WritePacketArchive(MailPacket(), dir / "kestrove.999");
    const std::string packet = " " + Quoted(dir / "kestrove.999");
    const auto run = RunCli("search --show --text 'più'" + packet);
    ASSERT_EQ(run.status, 0) << run.err;
    // The S stands for the read flag of message 1. Its MSGID, PID and PATH kludges are gone, while
    // SEEN-BY, which has no 0x01 before it, stays in the text.
    EXPECT_EQ(run.out,
              "FIDO.ITA  1  1996-08-05 12:00:00  S--  René Müller  Benvenuti\n"
              "Ciao a tutti, perché no?\n╔═╗\n│ più │\n\n * Origin: Velmora (2:332/100)\n"
              "SEEN-BY: 332/100\n\n");
    const auto json = RunCli("search --json --show --subject Digits" + packet);
    ASSERT_EQ(json.status, 0) << json.err;
    const auto doc = ParsedOrFail(json.out);
    const auto& m = Items(doc.at("messages")).at(0);
    EXPECT_EQ(String(m.at("text")), "Month, day, year.\n");
    // The date is given in one normalised form, with rawDate beside it as the packet holds it. Day
    // and month are both 8, so the result does not depend on which comes first.
    EXPECT_EQ(String(m.at("date")), "1996-08-08 12:00:00");
    EXPECT_EQ(String(m.at("rawDate")), "08-08-96 12:00");
    EXPECT_EQ(m.at("flags").at("read").get<bool>(), false);
    for (const std::string bad : {"--from '('", "--since 1996-13-01", "--until yesterday"}) {
        const auto refused = RunCli("search " + bad + packet);
        EXPECT_EQ(refused.status, 2) << bad;
        EXPECT_NE(refused.err.find(bad.substr(0, bad.find(' '))), std::string::npos) << refused.err;
    }
}

// Kludges found wherever the text is cut into pieces to be read, and only at a line's start.
TEST(CliExport, KludgesAnywhereInALongText) {
    test::TempDir dir;
    test::PacketSpec spec;
    test::AreaSpec area;
    area.number = "1";
    area.tag = "LONG";
    const std::string filler(65530, 'x');
    // In message 1 the 0x01 lies at offset 65531, so the word PATH ends at 65535 and its colon
    // falls on 65536, across a 64 KiB boundary. In message 5 the same boundary parts the CR at
    // 65535 from its LF. Message 3 has its 0x01 bytes after "a " and after 0x8d, neither of which
    // makes a line start, while 0x8d followed by a line feed in message 4 does.
    area.messages = {
        Message(1, "A", "straddling", "05 Aug 96", filler + "\r\x01PATH: 1/2\rend\r", {0, 0}),
        Message(2, "B", "lead", "05 Aug 96", " \x01MSGID: 1:2/3 abc\rbody\r", {0, 0}),
        Message(3, "C", "not at a start", "05 Aug 96", "a \x01PID: no\r\x8d\x01X: no\r", {0, 0}),
        Message(4, "D", "after a soft return", "05 Aug 96", "a\x8d\n\x01TID: yes\r", {0, 0}),
        Message(5, "E", "crlf", "05 Aug 96",
                std::string(65535, 'y') + "\r\n\x01"
                                          "FLAGS: DIR\r\n",
                {0, 0}),
    };
    spec.areas = {area};
    test::WritePacketArchive(spec, dir / "kestrove.999");
    ASSERT_EQ(RunCli(Export("mbox", dir / "mail", Quoted(dir / "kestrove.999"))).status, 0);
    const std::string mbox = test::ReadBytes(dir / "mail" / "LONG");
    // The newline on either side pins a whole header line. The Message-ID is built from 1:2/3 abc:
    // node 3, net 2, zone 1.
    for (const char* header : {"\nX-FTN-PATH: 1/2\n", "\nX-FTN-MSGID: 1:2/3 abc\n",
                               "\nMessage-ID: <abc@f3.n2.z1.fidonet.org>\n", "\nX-FTN-TID: yes\n",
                               "\nX-FTN-FLAGS: DIR\n"}) {
        EXPECT_NE(mbox.find(header), std::string::npos) << header;
    }
    EXPECT_EQ(mbox.find("X-FTN-PID"), std::string::npos);
    EXPECT_EQ(mbox.find("X-FTN-X"), std::string::npos);
    EXPECT_NE(mbox.find("a \x01PID: no\n"), std::string::npos);
    EXPECT_EQ(mbox.find("\x01PATH"), std::string::npos);
    // The literal is split because F is a hex digit: in one piece, the escape would swallow it and
    // no longer mean the byte 0x01.
    EXPECT_EQ(mbox.find("\x01"
                        "FLAGS"),
              std::string::npos);
    EXPECT_NE(mbox.find("\nend\n"), std::string::npos);
}

TEST(CliInfo, JsonGivesFlagsAndWithTextTheTexts) {
    test::TempDir dir;
    test::WritePacketArchive(MailPacket(), dir / "kestrove.999");
    for (const bool texts : {false, true}) {
        SCOPED_TRACE(texts);
        const auto run = RunCli(std::string("info --json ") + (texts ? "--text " : "") +
                                Quoted(dir / "kestrove.999"));
        ASSERT_EQ(run.status, 0) << run.err;
        const auto json = ParsedOrFail(run.out);
        const auto& messages = Items(json.at("messages"));
        ASSERT_EQ(messages.size(), 7u);
        const auto flags = [&](std::size_t k) {
            const auto& f = messages[k].at("flags");
            return std::string(f.at("read").get<bool>() ? "S" : "-") +
                   (f.at("replied").get<bool>() ? "R" : "-") +
                   (f.at("marked").get<bool>() ? "F" : "-");
        };
        EXPECT_EQ(flags(0), "S--");
        EXPECT_EQ(flags(1), "SR-");
        EXPECT_EQ(flags(2), "--F");
        EXPECT_EQ(flags(3), "---");
        EXPECT_EQ(String(messages[4].at("date")), "sometime");
        if (texts) {
            EXPECT_EQ(String(messages[0].at("text")),
                      "Ciao a tutti, perché no?\n╔═╗\n│ più │\n\n * Origin: Velmora (2:332/100)\n"
                      "SEEN-BY: 332/100\n");
            EXPECT_EQ(String(messages[2].at("text")),
                      "From the desk of Carlo\n>From here on\nplain line\n");
        } else {
            EXPECT_FALSE(messages[0].contains("text"));
        }
    }
    // --text goes only with --json; without it the command is a usage error.
    EXPECT_EQ(RunCli("info --text " + Quoted(dir / "kestrove.999")).status, 2);
}

// The purge's dropped mail lands in the mailboxes, and a second purge adds only its own.
TEST(CliExport, PurgeExportsWhatItDrops) {
    test::TempDir dir;
    test::WritePacketArchive(MailPacket(), dir / "kestrove.999");
    fs::create_directory(dir / "archive");
    // Leaves the number of days off, so each caller appends its own. The saved packet and the
    // mailbox directory are the same in both purges, which lets the second one meet what the first
    // left.
    const auto purge = [&](const std::string& today) {
        return "purge --yes --today " + today + " --save-dropped " +
               Quoted(dir / "archive" / "kestrove.999") +
               " --export-dropped mbox:" + Quoted(dir / "mail") + " " +
               Quoted(dir / "kestrove.999");
    };
    // Two are dated 08-05: three days old on 08-08.
    const auto first = RunCli(purge("1996-08-08") + " 3");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("FIDO.ITA: 2 written, 0 already there."), std::string::npos)
        << first.out;
    // Later, the other four dated ones go too (the undated one stays): only they are written.
    const auto second = RunCli(purge("2030-01-01") + " 1");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.out.find("FIDO.ITA: 4 written, 2 already there."), std::string::npos)
        << second.out;
    // --export-dropped is refused without --save-dropped beside it, and the next command shows
    // that its value has to begin with a known format, which mail: is not.
    EXPECT_EQ(
        RunCli("purge --yes --export-dropped mbox:x " + Quoted(dir / "kestrove.999") + " 3").status,
        2);
    EXPECT_EQ(RunCli("purge --yes --save-dropped " + Quoted(dir / "archive" / "kestrove.999") +
                     " --export-dropped mail:x " + Quoted(dir / "kestrove.999") + " 3")
                  .status,
              2);
}

}  // namespace
}  // namespace velmora
