// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An mbox file (mboxrd: "From " lines of the body escaped with one more '>'), written by
// appending at its end through the one descriptor that holds its locks (flock and fcntl, as
// mail readers lock it). The export records the length before its first message (appendsAt)
// and syncs that record before anything is appended; commit() syncs the messages, abandon()
// cuts the file back to that length.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
    std::optional<std::uint64_t> appendsAt() const override { return end_; }
    Status pause() override;
    Status commit() override;
    void abandon() override;

    // Cuts the file at path back to length when it is longer (what a killed export appended).
    static Status CutBack(const std::filesystem::path& path, std::uint64_t length);

private:
    Status scan();
    Status write(std::string_view bytes);
    Status flush();
    Status failure(const char* what, int error) const;

    std::filesystem::path path_;
    int fd_ = -1;
    std::uint64_t end_ = 0;       // the length before the messages not yet committed
    std::uint64_t position_ = 0;  // where the next byte goes
    std::string tail_;            // the file's last two bytes, before the messages
    bool appending_ = false;      // messages were added since the last commit
    std::vector<char> buffer_;
    Status failed_ = Status::Ok();  // sticky: a failed write fails every later one
};

}  // namespace velmora
