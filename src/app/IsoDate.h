// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dates as ISO 8601 gives them (YYYY-MM-DD, and THH:MM:SS after it when the time is known),
// for what scripts read beside a packet's own date text.

#include <chrono>
#include <string>
#include <string_view>

namespace velmora {

std::string IsoDate(std::chrono::year_month_day date);

// The date of a message's date text as the purge reads it (a two-digit year counted from
// today's), in ISO 8601 with its time when the text gives one; empty for an undated message or
// a text that forms no date.
std::string IsoMessageDate(std::string_view dateField, std::chrono::year_month_day today);

}  // namespace velmora
