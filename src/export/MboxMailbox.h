// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An mbox file (mboxrd: "From " lines of the body escaped with one more '>'), written by
// appending. Before the first message of a run is appended, the file's length is recorded in
// a file beside it and synced; the appended messages are synced before that record goes. A
// failure or a stop cuts the file back to the recorded length; a run that was killed leaves
// the record, and the next one to open the mailbox cuts it back the same way, so that no half
// message stays. The file is locked (flock and fcntl, as mail readers lock it) while open.

#include <filesystem>
#include <optional>
#include <string>

#include "base/OutputFile.h"
#include "export/Mailbox.h"

namespace velmora {

class MboxMailbox final : public Mailbox {
public:
    MboxMailbox() = default;
    ~MboxMailbox() override;
    MboxMailbox(const MboxMailbox&) = delete;
    MboxMailbox& operator=(const MboxMailbox&) = delete;

    // The file name in folder, created when missing.
    Status open(const std::filesystem::path& folder, const std::string& name);

    Status add(const OutgoingMail& mail) override;
    Status commit() override;
    void abandon() override;

    // The record of the length beside an mbox.
    static std::filesystem::path EndRecord(const std::filesystem::path& folder,
                                           const std::string& name);

private:
    Status scan();
    Status begin();
    Status repair();

    std::filesystem::path folder_;
    std::filesystem::path path_;
    std::filesystem::path record_;
    int fd_ = -1;
    std::uint64_t end_ = 0;   // the length before this run's messages
    std::string tail_;        // the file's last two bytes
    bool appending_ = false;  // the record is written and out_ open
    OutputFile out_;
};

}  // namespace velmora
