// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Maildir folder (cur/, new/, tmp/). Each message is written whole into tmp/ and, once the
// file system has been synced (syncfs: one sync for a batch of messages rather than one per
// file), linked into new/ (no flags) or cur/ (with its flags, ":2,FRS"), never over a file
// there.
// The file's name carries the hash of its Message-ID, so that the ids of a big folder are
// known from its names; files named otherwise (another program's) are read for their id.
// What a killed run left in tmp/ under our names is removed when the folder is opened.

#include <filesystem>
#include <string>
#include <vector>

#include "export/Mailbox.h"

namespace velmora {

class MaildirMailbox final : public Mailbox {
public:
    ~MaildirMailbox() override;

    Status open(const std::filesystem::path& folder);

    Status add(const OutgoingMail& mail) override;
    Status pause() override;
    Status commit() override;
    void abandon() override;

    // The name of a message's file (before its flags): "<seconds>.V<hash>.velmora".
    static std::string FileName(std::string_view messageId, long long seconds);

    // Messages written into tmp/ before the batch is synced and linked.
    static constexpr std::size_t kBatch = 1024;

private:
    struct Pending {
        std::filesystem::path written;  // in tmp/
        std::filesystem::path target;   // in new/ or cur/
    };

    Status scan(const std::filesystem::path& sub);
    // Syncs what is in tmp/ and links it into place.
    Status place();

    std::filesystem::path folder_;
    std::filesystem::path writing_;  // the file in tmp/ being written; empty when none
    std::vector<Pending> pending_;
    bool added_ = false;
};

}  // namespace velmora
