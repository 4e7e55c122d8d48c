// SPDX-License-Identifier: GPL-3.0-or-later
// The export's promise under failure: whatever step fails, a mailbox holds what it held
// before, never part of a message, and no record of an append is left; run again, it
// completes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/FaultInjector.h"
#include "export/MailExport.h"
#include "export/PacketMail.h"
#include "support/PacketBuilder.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Exports a packet of six messages over a mailbox that already holds three, making a later write
// fail each round, for mbox and then Maildir. After each round a snapshot of the mailbox directory
// is compared with the one taken before the first fault. The rounds share one mailbox, so whatever
// a failed round leaves is what the next one starts from.
struct Files {
    std::string mbox;
    std::size_t maildirMessages = 0;
    bool tmpEmpty = true;
    bool recordLeft = false;
};

// A mailbox not yet there gives the defaults. Once the Maildir's TAG1 exists, cur, new and tmp
// must too, since these filesystem calls throw on a missing directory.
Files Look(const fs::path& mail, MailboxFormat format) {
    Files f;
    if (format == MailboxFormat::Mbox) {
        if (fs::exists(mail / "TAG1")) f.mbox = test::ReadBytes(mail / "TAG1");
        f.recordLeft = fs::exists(mail / std::string(kJournalName));
    } else if (fs::exists(mail / "TAG1")) {
        for (const char* sub : {"cur", "new"}) {
            for ([[maybe_unused]] const auto& e : fs::directory_iterator(mail / "TAG1" / sub)) {
                ++f.maildirMessages;
            }
        }
        f.tmpEmpty = fs::is_empty(mail / "TAG1" / "tmp");
    }
    return f;
}

// Sets written only once the packet is open and the export begun; on an earlier return it keeps
// the caller's old value, so check the status first.
Status ExportOnce(const fs::path& packet, const fs::path& scratch, const fs::path& mail,
                  MailboxFormat format, std::int64_t& written) {
    PacketMail mailPacket;
    if (Status opened = mailPacket.open(packet, scratch); !opened) return opened;
    MailExport exporter(mail, format, 2026);
    if (Status begun = exporter.begin(); !begun) return begun;
    Status done = exporter.exportPacket(mailPacket);
    written = 0;
    for (const auto& c : exporter.counts()) written += c.written;
    return done;
}

TEST(MailExport, AFailureAtAnyWriteLeavesTheMailboxAsItWas) {
    test::TempDir dir;
    fs::create_directory(dir / "old");
    test::WritePacketArchive(test::PacketOf({test::Area("1", 3)}), dir / "old" / "kestrove.999");
    test::WritePacketArchive(test::PacketOf({test::Area("1", 6)}), dir / "kestrove.999");
    for (const MailboxFormat format : {MailboxFormat::Mbox, MailboxFormat::Maildir}) {
        SCOPED_TRACE(format == MailboxFormat::Mbox ? "mbox" : "maildir");
        const fs::path mail = dir / (format == MailboxFormat::Mbox ? "mbox" : "maildir");
        std::int64_t written = 0;
        // Three of the six are there before.
        const Status first =
            ExportOnce(dir / "old" / "kestrove.999", dir / "scratch", mail, format, written);
        ASSERT_TRUE(first) << first.detail();
        ASSERT_EQ(written, 3);
        const Files before = Look(mail, format);

        bool completed = false;
        // Each round lets one more write through, until the export finishes before the fault is
        // reached; the limit of 200 stops a loop that never gets there.
        for (std::uint64_t nth = 1; nth < 200 && !completed; ++nth) {
            SCOPED_TRACE(nth);
            // The packet unpacked first, so that the fault falls on the export's own writes.
            PacketMail packet;
            ASSERT_TRUE(packet.open(dir / "kestrove.999", dir / "scratch"));
            MailExport exporter(mail, format, 2026);
            ASSERT_TRUE(exporter.begin());
            FaultInjector::arm(FaultPoint::Write, nth);
            const Status done = exporter.exportPacket(packet);
            // Disarmed before anything else runs, so a fault not yet reached cannot fall on end()
            // or the next round's unpacking.
            FaultInjector::disarm();
            exporter.end();
            const Files after = Look(mail, format);
            EXPECT_FALSE(after.recordLeft);
            EXPECT_TRUE(after.tmpEmpty);
            if (done) {
                completed = true;
                continue;
            }
            if (format == MailboxFormat::Mbox) {
                EXPECT_EQ(after.mbox, before.mbox);
            } else {
                // Every message there is whole: linked only once synced.
                EXPECT_GE(after.maildirMessages, before.maildirMessages);
                EXPECT_LE(after.maildirMessages, 6u);
            }
        }
        EXPECT_TRUE(completed);
        // Run again, the export adds what is missing, and only that.
        ASSERT_TRUE(ExportOnce(dir / "kestrove.999", dir / "scratch", mail, format, written));
        // The round that completed already added the last of the six, so nothing is left to write.
        EXPECT_EQ(written, 0);
        const Files end = Look(mail, format);
        if (format == MailboxFormat::Mbox) {
            std::size_t messages = 0;
            // Stepping one past each match keeps find from returning the same header forever.
            for (std::size_t at = 0;
                 (at = end.mbox.find("\nMessage-ID: ", at)) != std::string::npos; ++at) {
                ++messages;
            }
            EXPECT_EQ(messages, 6u);
        } else {
            EXPECT_EQ(end.maildirMessages, 6u);
        }
    }
}

}  // namespace
}  // namespace velmora
