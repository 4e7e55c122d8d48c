// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Maildir folder (cur/, new/, tmp/). Each message is written whole into tmp/, synced, and
// linked into new/ (no flags) or cur/ (with its flags, ":2,FRS"), never over a file there.
// The file's name carries the hash of its Message-ID, so that the ids of a big folder are
// known from its names; files named otherwise (another program's) are read for their id.
// What a killed run left in tmp/ under our names is removed when the folder is opened.

#include <filesystem>
#include <string>

#include "export/Mailbox.h"

namespace velmora {

class MaildirMailbox final : public Mailbox {
public:
    ~MaildirMailbox() override;

    Status open(const std::filesystem::path& folder);

    Status add(const OutgoingMail& mail) override;
    Status commit() override;
    void abandon() override;

    // The name of a message's file (before its flags): "<seconds>.V<hash>.velmora".
    static std::string FileName(std::string_view messageId, long long seconds);

private:
    Status scan(const std::filesystem::path& sub);

    std::filesystem::path folder_;
    std::filesystem::path writing_;  // the file in tmp/ being written; empty when none
    bool added_ = false;
};

}  // namespace velmora
