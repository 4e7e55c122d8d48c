// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Clock.h"

#include <ctime>

namespace velmora {

// Turns the system time into the local calendar date. tm counts years from 1900 and months from 0:
// tm_year 126 with tm_mon 11 is December 2026.
std::chrono::year_month_day SystemClock::today() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                       std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                       std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

}  // namespace velmora
