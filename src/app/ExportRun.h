// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The export of packets' mail into mailboxes that mail tools read (one mbox file or Maildir
// folder per area), and what it did: per mailbox the messages written and those already
// there, per packet whether it was exported and why not.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/Status.h"

namespace velmora {

enum class MailFormat { Mbox, Maildir };

struct ExportRequest {
    std::vector<std::filesystem::path> packets;
    std::filesystem::path destination;  // the folder of mailboxes
    MailFormat format = MailFormat::Mbox;
    std::filesystem::path scratch;  // where each packet is unpacked, emptied after it
    int thisYear = 1970;            // the window of two-digit years
};

struct ExportProgress {
    int packet = 0;  // n of packets
    int packets = 0;
    std::int64_t done = 0;  // messages of the packet
    std::int64_t total = 0;
};

struct ExportedMailbox {
    std::string name;  // file or folder name in the destination
    std::string tag;
    std::int64_t written = 0;
    std::int64_t alreadyThere = 0;
};

struct ExportReport {
    struct Packet {
        std::filesystem::path path;
        Status status = Status::Ok();  // why it was not exported
        bool reached = false;
    };
    Status failure = Status::Ok();  // the destination could not be used: nothing was done
    bool stopped = false;           // a signal asked to stop
    std::vector<Packet> packets;
    std::vector<ExportedMailbox> mailboxes;
    std::vector<std::string> takenBack;  // mailboxes where a killed export was taken back
    std::int64_t written() const;
    std::int64_t alreadyThere() const;
    bool allExported() const;
    bool noneExported() const;
};

// Called as each packet starts (done 0) and as its messages are written: then from the
// export's threads, one call at a time.
using ExportProgressSink = std::function<void(const ExportProgress&)>;

ExportReport RunExport(const ExportRequest& request, const ExportProgressSink& progress = {});

}  // namespace velmora
