// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The number of days the Purge keeps: read from the answer the user typed, and written back in
// the question that asks for confirmation.

#include <string>
#include <string_view>

namespace velmora {

// The decimal number at the start of the answer, after leading blanks: an optional sign, digits,
// and a fraction after a point. 0 when the answer does not start with a number ("45abc" -> 45,
// " 7.5" -> 7.5, "-3" -> -3, "" and "abc" -> 0).
double LeadingNumber(std::string_view answer);

// The number as shown to the user: a whole number without a fraction ("30"), any other with a
// point as the decimal separator and as few digits as tell it exactly ("7.5").
std::string FormatDays(double days);

// A number of days that reads 0 makes the Purge change nothing: it stops before the packet is
// touched, and a dry run lists nothing.
inline bool PurgeChangesNothing(double keepDays) {
    return keepDays == 0.0;
}

}  // namespace velmora
