// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The export of packets' mail into a folder of mailboxes, one per area named after its tag:
// each packet unpacked into a scratch folder, each message written as RFC 5322 mail unless a
// message of the same Message-ID is in that mailbox already. Every mailbox is made lasting
// once a packet is done; a failure or a stop takes back what the packet had added.
//
// Before a packet's first message is appended to an mbox, the lengths of all the mboxes the
// packet writes to are recorded in one file in the folder (kJournalName), synced; it goes once
// the messages are synced. A failure or a stop cuts the mboxes back to those lengths; an
// export killed outright leaves the record, and the next one cuts them back when it begins.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Status.h"
#include "export/Mailbox.h"

namespace velmora {

class PacketMail;

struct MailboxCount {
    std::string name;  // the mailbox's file or folder name in the destination
    std::string tag;   // the area's tag, UTF-8
    std::int64_t written = 0;
    std::int64_t alreadyThere = 0;
};

// The record of the mboxes' lengths while a packet is written: "LENGTH NAME" lines.
inline constexpr std::string_view kJournalName = ".velmora-export-lengths";

class MailExport {
public:
    // done of total messages of the packet now exported.
    using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

    MailExport(std::filesystem::path destination, MailboxFormat format, int thisYear);
    ~MailExport();
    MailExport(const MailExport&) = delete;
    MailExport& operator=(const MailExport&) = delete;

    // Creates the destination folder when missing and locks it (flock on the folder) against
    // another export; cuts back what an export killed outright appended.
    Status begin();
    // Exports every message of the packet unpacked in packet. Nothing of the packet stays in
    // the mailboxes when this fails.
    Status exportPacket(PacketMail& packet, const Progress& progress = {});
    // Lets the mailboxes go (closing them); nothing is taken back.
    void end();

    // Every mailbox written to or found holding the messages, in the order first met.
    const std::vector<MailboxCount>& counts() const { return counts_; }
    // Mailboxes in which an unfinished earlier export was found and taken back.
    const std::vector<std::string>& repaired() const { return repaired_; }

private:
    // The groups of one mailbox, and what was written to it of this packet.
    struct Lane {
        std::string name;
        Mailbox* mailbox;
        std::vector<std::size_t> groups;
        std::int64_t written;
        std::int64_t alreadyThere;
    };

    Status exportGroup(PacketMail& packet, std::size_t group, Lane& lane,
                       const std::function<void()>& counted);
    Status mailboxFor(const AreaSummary& area, Mailbox*& mailbox, MailboxCount*& count);
    void abandonAll();
    Status repair();
    Status writeJournal(const std::vector<std::string>& names);
    void removeJournal();

    std::filesystem::path destination_;
    MailboxFormat format_;
    int thisYear_;
    int lock_ = -1;
    std::map<std::string, std::unique_ptr<Mailbox>> open_;
    std::vector<MailboxCount> counts_;
    std::map<std::string, std::size_t> countOf_;  // name -> index into counts_
    std::vector<std::string> repaired_;
};

}  // namespace velmora
