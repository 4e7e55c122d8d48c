// SPDX-License-Identifier: GPL-3.0-or-later
// Header texts: encoded words, quoted names, addresses, message ids, folding, mailbox names.

#include <gtest/gtest.h>

#include <string>

#include "export/MailHeaders.h"
#include "export/Mailbox.h"

namespace velmora {
namespace {

TEST(MailHeaders, EncodesWhatIsNotPlainAscii) {
    EXPECT_EQ(UnstructuredText("Hello"), "Hello");
    EXPECT_EQ(UnstructuredText("Caff\xc3\xa8"), "=?UTF-8?B?Q2FmZsOo?=");
    // Plain ASCII is encoded as well when it holds "=?", since a reader could take that for the
    // start of an encoded word.
    EXPECT_EQ(UnstructuredText("a=?b"), "=?UTF-8?B?YT0/Yg==?=");
    EXPECT_EQ(UnstructuredText("tab\there"), "tab here");
    // Long texts in words of whole characters, none longer than 75.
    std::string text;
    // 80 bytes make 108 base64 characters, more than one word of 75 can hold, so the text has to
    // be split.
    for (int i = 0; i < 40; ++i) text += "\xc3\xa8";
    const std::string encoded = UnstructuredText(text);
    EXPECT_EQ(encoded.substr(0, 10), "=?UTF-8?B?");
    // end has no value until the body sets it; end + 1 then steps over the blank between two
    // words.
    for (std::size_t at = 0, end; at < encoded.size(); at = end + 1) {
        end = encoded.find(' ', at);
        if (end == std::string::npos) end = encoded.size();
        EXPECT_LE(end - at, 75u);
    }
    EXPECT_EQ(DisplayName("Alice \"Al\" O\\Neil"), "\"Alice \\\"Al\\\" O\\\\Neil\"");
    EXPECT_EQ(DisplayName("Ren\xc3\xa9"), "=?UTF-8?B?UmVuw6k=?=");
}

TEST(MailHeaders, MakesAddressesAndIds) {
    EXPECT_EQ(LocalPart("Alice Sender"), "Alice.Sender");
    // Each accented letter is two bytes here but gives one underscore, and the blank gives a dot.
    EXPECT_EQ(LocalPart("Ren\xc3\xa9 M\xc3\xbcller"), "Ren_.M_ller");
    EXPECT_EQ(LocalPart(" .. "), "unknown");
    EXPECT_EQ(Address("All", "f1.n2.z3.fidonet.org"), "\"All\" <All@f1.n2.z3.fidonet.org>");
    EXPECT_EQ(FieldName("MSGID"), "MSGID");
    EXPECT_EQ(FieldName("odd name:"), "odd-name-");

    const struct {
        std::string value;
        std::string id;
    } ids[] = {
        {"2:332/100 1a2b3c4d", "<1a2b3c4d@f100.n332.z2.fidonet.org>"},
        {" 2:332/100.5 1a2b3c4d ", "<1a2b3c4d@p5.f100.n332.z2.fidonet.org>"},
        {"2:332/100@fidonet 0000abcd", "<0000abcd@f100.n332.z2.fidonet.org>"},
    };
    for (const auto& c : ids) EXPECT_EQ(MessageIdFromMsgid(c.value), c.id) << c.value;
    // What does not fit is told apart by a hash of the value: never two values, one id.
    const std::string odd = MessageIdFromMsgid("some.bbs <x y>");
    EXPECT_NE(odd, MessageIdFromMsgid("some.bbs <x z>"));
    EXPECT_EQ(odd, MessageIdFromMsgid("some.bbs <x y>"));
    EXPECT_EQ(odd.find(' '), std::string::npos);
}

TEST(MailHeaders, FoldsLongFields) {
    std::string path;
    for (int i = 0; i < 30; ++i) path += "332/" + std::to_string(100 + i) + " ";
    // Thirty entries of 8 characters make 240, so the field has to run over several lines.
    const std::string line = HeaderLine("X-FTN-PATH", path);
    EXPECT_EQ(line.back(), '\n');
    std::size_t at = 0;
    int lines = 0;
    while (at < line.size()) {
        const std::size_t end = line.find('\n', at);
        EXPECT_LE(end - at, 78u) << line;
        // A line after the first begins with a blank, which marks it as a continuation and not as
        // a new field.
        if (at > 0) {
            EXPECT_EQ(line[at], ' ');
        }
        at = end + 1;
        ++lines;
    }
    EXPECT_GT(lines, 1);
    EXPECT_EQ(HeaderLine("Subject", "Hello"), "Subject: Hello\n");
}

TEST(MailHeaders, MailboxNamesAreSafe) {
    EXPECT_EQ(MailboxName("FIDO.ITA", "x"), "FIDO.ITA");
    // The leading dot, the slashes and the blank become underscores, while the second dot stays as
    // it is.
    EXPECT_EQ(MailboxName("../etc/pass wd", "x"), "_._etc_pass_wd");
    EXPECT_EQ(MailboxName(".hidden", "x"), "_hidden");
    EXPECT_EQ(MailboxName("Caff\xc3\xa8", "x"), "Caff_");
    EXPECT_EQ(MailboxName("", "area-7"), "area-7");
    // The field is found whatever its case, and its value is taken from the continuation line.
    EXPECT_EQ(MessageIdInHeaders("Subject: a\nmessage-id:\n <a@b>\nX: y\n"), "<a@b>");
    EXPECT_EQ(MessageIdInHeaders("Subject: a\n"), "");
}

}  // namespace
}  // namespace velmora
