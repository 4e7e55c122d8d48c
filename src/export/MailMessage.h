// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One message of a packet made into RFC 5322 mail. The text is read twice: once to find its
// kludge lines (^A MSGID, REPLY, PID...) and its hash, which give the headers and the
// Message-ID, then to write the body without the kludges, in UTF-8.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Status.h"
#include "export/MailDate.h"
#include "packet/FtiRecord.h"
#include "packet/PacketInfo.h"
#include "packet/XtiRecord.h"

namespace velmora {

class PacketMail;

// What the reader's .xti pair says, as mail tools keep it.
struct MailFlags {
    bool read = false;
    bool replied = false;
    bool marked = false;  // any mark: save, reply, print or delete

    static MailFlags From(const XtiRecord& xti);
};

// Where the messages come from: the packet and the area.
struct MailOrigin {
    std::string packetId;
    std::string systemName;  // UTF-8
    std::string hostDomain;  // the host's address as a domain; may be empty
    const AreaSummary* area = nullptr;
    int thisYear = 1970;  // the window of two-digit years
};

class MailMessage {
public:
    // The kludges of a text go to the headers up to this much (a text made of nothing else
    // keeps the rest as lines of its body).
    static constexpr std::size_t kMaxKludgeBytes = std::size_t{64} << 10;

    // Reads the text once: kludges, MSGID and REPLY, the hash; gives the Message-ID.
    Status scan(PacketMail& packet, const MailOrigin& origin, const FtiRecord& record);
    const std::string& messageId() const { return messageId_; }
    // The Message-ID of the message the REPLY kludge names; empty when none.
    std::string replyId() const;
    const std::optional<MailDateTime>& date() const { return date_; }

    // From, To, Subject, Date, Message-ID, In-Reply-To (inReplyTo when given, empty when
    // none), the MIME fields, the area, packet and number, the kludges; each line ends in LF,
    // no blank line after them. The flags are the mailbox's to add.
    std::string headers(const MailOrigin& origin, const FtiRecord& record,
                        const std::string& inReplyTo) const;
    // The sender's address, for an mbox "From " line.
    std::string envelopeSender(const MailOrigin& origin, const FtiRecord& record) const;

    // The body: every line but the kludges taken into the headers, in UTF-8, each ended by LF.
    // escapeFrom: mboxrd's escaping of "From " lines (">From ", ">>From "...).
    using Write = std::function<Status(std::string_view)>;
    Status writeBody(PacketMail& packet, const FtiRecord& record, bool escapeFrom,
                     const Write& write) const;

private:
    std::vector<std::pair<std::string, std::string>> kludges_;  // name, value (code page 437)
    std::size_t kludgeLinesTaken_ = 0;
    std::optional<std::string> msgid_;
    std::optional<std::string> reply_;
    std::optional<MailDateTime> date_;
    std::string messageId_;
};

// Text in code page 437 to UTF-8, appended.
void AppendCp437AsUtf8(std::string& out, std::string_view bytes);

}  // namespace velmora
