// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The age of a message in whole days, from the date text of its .fti record.
//
// Forms read (positions count from 1):
//  - "DD Mon YY  HH:MM:SS" and its relatives: the day at positions 1-2, the month name at 4-6,
//    the year as the run of digits from position 8; "-" or a blank between the parts
//    ("14 Dec 96", "14 Dec 126", "14-Dec-2026 12:00");
//  - month first, all digits: "MM-DD-YY", "MM-DD-YYYY", also with "/" ("12-14-26 12:00").
// A year of one or two digits lies between this year - 80 and this year + 19; of three digits it
// counts from 1900; of four digits it is taken as written. Month names are compared without
// regard to case, and a name that is no month counts as January.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora {

// The age given to a message whose date field is empty, blank or zero bytes.
inline constexpr std::int16_t kUndatedMessageAge = 600;

// Age in whole days from the message's date text (the 20-byte date field) to today: positive
// for a date before today, negative for one after. nullopt when the text forms no valid date
// or the age does not fit in 16 signed bits. kUndatedMessageAge when the day and the year both
// read 0.
std::optional<std::int16_t> differenza(std::string_view dateField,
                                       std::chrono::year_month_day today);

// The date the age is counted from, as read from the date text; nullopt for an undated
// message and for a text that forms no valid date.
std::optional<std::chrono::year_month_day> MessageDate(std::string_view dateField,
                                                       std::chrono::year_month_day today);

// The full year a one- or two-digit year denotes, counted from thisYear.
int YearFromTwoDigits(int twoDigits, int thisYear);

}  // namespace velmora
