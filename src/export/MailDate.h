// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The date of a message as mail tools want it, read from the 20-byte date field of its .fti
// record. Hosts write that field as their message base holds it: FidoNet's "DD Mon YY
// HH:MM:SS", its weekday-first "Www DD Mon YY HH:MM", month first with the month's name
// ("Aug 05 1996  12:00", as readers write their replies), all digits ("MM-DD-YY HH:MM",
// ISO's "YYYY-MM-DD HH:MM:SS"), with English or Italian month and weekday names in any case.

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

// The date and time the field holds; nullopt when it holds no valid date. A year of one or two
// digits lies between thisYear - 80 and thisYear + 19, of three digits it counts from 1900, of
// four it is taken as written. A time that is missing reads as midnight.
std::optional<MailDateTime> ReadMessageDate(std::string_view field, int thisYear);

// "Mon, 05 Aug 1996 12:00:00 -0000": RFC 5322's form; the zone is unknown (the packets give
// the host's local time), which -0000 says.
std::string Rfc5322Date(const MailDateTime& date);
// "Mon Aug  5 12:00:00 1996": the date of an mbox "From " line.
std::string MboxLineDate(const MailDateTime& date);
// "1996-08-05 12:00:00".
std::string IsoDate(const MailDateTime& date);

}  // namespace velmora
