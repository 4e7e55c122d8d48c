// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The age of a message in whole days, from the date text of its .fti record (read by
// MessageDate, which lists the forms it knows).

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "packet/MessageDate.h"

namespace velmora {

// The age given to a message whose date field is empty: blank, zero bytes, or a date of day 0
// and year 0.
inline constexpr std::int16_t kUndatedMessageAge = 600;

// Age in whole days from the message's date text (the 20-byte date field) to today: positive
// for a date before today, negative for one after. kUndatedMessageAge when the field is empty.
// nullopt when the text forms no date MessageDate knows, or the age does not fit in 16 signed
// bits: the purge keeps such a message.
std::optional<std::int16_t> differenza(std::string_view dateField,
                                       std::chrono::year_month_day today);

}  // namespace velmora
