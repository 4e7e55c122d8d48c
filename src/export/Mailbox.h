// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One mailbox of the export: an mbox file or a Maildir folder, one per area. It knows the
// Message-IDs it holds (read when it is opened), so that a message already there is never
// written twice, and it takes new messages so that none is ever left half written.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "base/Status.h"
#include "export/MailMessage.h"

namespace velmora {

enum class MailboxFormat { Mbox, Maildir };

// A message handed to a mailbox: its headers (each line ended by LF) and its body, which the
// mailbox has written through the function given (escaped as its format wants).
struct OutgoingMail {
    std::string_view messageId;
    std::string_view envelopeSender;  // for an mbox "From " line
    const std::optional<MailDateTime>* date = nullptr;
    std::string_view headers;
    MailFlags flags;
    std::function<Status(bool escapeFrom, const MailMessage::Write& write)> body;
};

class Mailbox {
public:
    virtual ~Mailbox() = default;

    // Whether a message of this Message-ID is there (or was added by this run).
    bool has(std::string_view messageId) const { return ids_.count(IdKey(messageId)) != 0; }
    // Adds the message; a failure leaves nothing of it behind (once abandon() has run).
    virtual Status add(const OutgoingMail& mail) = 0;
    // The length of the file that new messages are appended to, for the record that lets a
    // killed export be taken back; nothing for a mailbox that never holds half a message.
    virtual std::optional<std::uint64_t> appendsAt() const { return std::nullopt; }
    // Writes out what is held in memory and lets its buffers go, between two areas.
    [[nodiscard]] virtual Status pause() { return Status::Ok(); }
    // Makes what was added lasting (synced to disk).
    [[nodiscard]] virtual Status commit() = 0;
    // Takes back what was added and not committed, as far as it can.
    virtual void abandon() = 0;
    // True when opening it found and took back what an export that was stopped (killed) had
    // left unfinished.
    bool repaired() const { return repaired_; }

    // The key a Message-ID is known by: its hash (64 bits), so that the ids of a big mailbox
    // take little memory.
    static std::uint64_t IdKey(std::string_view messageId);

protected:
    void remember(std::string_view messageId) { ids_.insert(IdKey(messageId)); }
    void rememberKey(std::uint64_t key) { ids_.insert(key); }
    bool repaired_ = false;

private:
    std::unordered_set<std::uint64_t> ids_;
};

// The mailbox's name from the area's tag (UTF-8): what a file name may safely hold, letters,
// digits, '.', '-' and '_', other characters as '_', never starting with a dot; fallback
// when nothing is left.
std::string MailboxName(std::string_view tag, std::string_view fallback);

// Opens (creating it when missing) the mailbox name in folder.
Status OpenMailbox(MailboxFormat format, const std::filesystem::path& folder,
                   const std::string& name, std::unique_ptr<Mailbox>& mailbox);

// The Message-ID a header block names (folded lines joined), empty when none; block is the
// message's head up to its blank line.
std::string MessageIdInHeaders(std::string_view block);

}  // namespace velmora
