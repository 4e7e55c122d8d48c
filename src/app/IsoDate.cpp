// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/IsoDate.h"

#include <cstdio>

#include "packet/MessageDate.h"

namespace velmora {

// Turns calendar dates and a message's own date text into ISO 8601 strings. IsoMessageDate has the
// text parsed, words the date through IsoDate and appends the time of day when the text gave one.
std::string IsoDate(std::chrono::year_month_day date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::string IsoMessageDate(std::string_view dateField, std::chrono::year_month_day today) {
    // The year of today goes to the parser, so an invalid today gives the empty text.
    if (!today.ok()) return {};
    const MessageDate read = MessageDate::Read(dateField, static_cast<int>(today.year()));
    if (!read.isDate()) return {};
    std::string text = IsoDate(read.date());
    if (const auto time = read.timeOfDay()) {
        // A time of day: under 24 hours.
        const int seconds = static_cast<int>(time->count() % 86400);
        char clock[16];
        // 3725 seconds give T01:02:05.
        std::snprintf(clock, sizeof clock, "T%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
        text += clock;
    }
    return text;
}

}  // namespace velmora
