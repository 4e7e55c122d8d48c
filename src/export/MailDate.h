// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The date of a message as mail tools want it, read from the 20-byte date field of its .fti
// record by the packet's one reader of dates (packet/MessageDate.h: every form the purge
// reads), with its time of day when the text gives one.

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

struct MailDateTime {
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;    // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;

    auto operator<=>(const MailDateTime&) const = default;
};

// The date and time the field holds; nullopt when it holds no date (empty or unreadable). A
// time that is missing reads as midnight.
std::optional<MailDateTime> ReadMessageDate(std::string_view field, int thisYear);

// "Mon, 05 Aug 1996 12:00:00 -0000": RFC 5322's form; the zone is unknown (the packets give
// the host's local time), which -0000 says.
std::string Rfc5322Date(const MailDateTime& date);
// "Mon Aug  5 12:00:00 1996": the date of an mbox "From " line.
std::string MboxLineDate(const MailDateTime& date);
// "1996-08-05 12:00:00".
std::string IsoDate(const MailDateTime& date);

}  // namespace velmora
