// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The search through a packet's messages: each message of the .fti judged by its area, its
// sender, addressee, subject, date and the reader's marks, and, when asked, by the lines of
// its text (read from the .dat one message at a time, in UTF-8, the kludge lines left out).
// Regular expressions are std::regex's ECMAScript grammar; they match anywhere in the field
// or in a line of the text.

#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

#include "base/Status.h"
#include "export/MailDate.h"
#include "export/MailMessage.h"
#include "packet/FtiRecord.h"
#include "packet/PacketInfo.h"

namespace velmora {

class PacketMail;

struct SearchCriteria {
    std::optional<std::string> area;  // the tag, compared without regard to case
    std::optional<std::regex> from;
    std::optional<std::regex> to;
    std::optional<std::regex> subject;
    std::optional<std::regex> text;
    // The day the messages are dated on or after, on or before; a message whose date cannot
    // be read matches neither.
    std::optional<MailDateTime> since;
    std::optional<MailDateTime> until;
    bool unread = false;  // only messages the reader has not read
    bool marked = false;  // only messages the reader marked
};

struct FoundMessage {
    const AreaSummary* area = nullptr;
    const FtiRecord* record = nullptr;
    MailFlags flags;
    std::optional<MailDateTime> date;
};

// Hands each message of the packet that meets the criteria to found, in .fti order.
Status SearchPacket(PacketMail& packet, const SearchCriteria& criteria, int thisYear,
                    const std::function<Status(const FoundMessage&)>& found);

// The message's text as a reader shows it, a line at a time in UTF-8 (without its line end),
// the kludge lines (^A) left out.
Status ForEachTextLine(PacketMail& packet, const FtiRecord& record,
                       const std::function<void(std::string_view)>& line);

}  // namespace velmora
