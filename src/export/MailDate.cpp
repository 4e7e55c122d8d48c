// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/MailDate.h"

#include <array>
#include <chrono>
#include <cstdio>

#include "packet/MessageDate.h"

namespace velmora {
namespace {

// Sunday comes first because c_encoding() numbers the days from Sunday as 0; another order would
// print wrong names.
constexpr std::array<const char*, 7> kWeekdayNames = {"Sun", "Mon", "Tue", "Wed",
                                                      "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 3600;

// The calendar date is turned into a day count, from which the weekday follows: 5 August 1996
// gives Monday, c_encoding() 1.
std::chrono::weekday WeekdayOf(const MailDateTime& date) {
    return std::chrono::weekday{std::chrono::sys_days{
        std::chrono::year{date.year} / std::chrono::month{static_cast<unsigned>(date.month)} /
        std::chrono::day{static_cast<unsigned>(date.day)}}};
}

}  // namespace

std::optional<MailDateTime> ReadMessageDate(std::string_view field, int thisYear) {
    const MessageDate read = MessageDate::Read(field, thisYear);
    if (!read.isDate()) return std::nullopt;
    const std::chrono::year_month_day day = read.date();
    // The time starts as midnight and stays so when the field gives none.
    MailDateTime date{static_cast<int>(day.year()), static_cast<int>(unsigned(day.month())),
                      static_cast<int>(unsigned(day.day())), 0, 0, 0};
    if (const auto time = read.timeOfDay()) {
        // Seconds since midnight: 45296 gives hour 12, then 2096 / 60 = 34 minutes, and 45296 % 60
        // = 56 seconds.
        const auto seconds = static_cast<int>(time->count());
        date.hour = seconds / kSecondsPerHour;
        date.minute = seconds % kSecondsPerHour / kSecondsPerMinute;
        date.second = seconds % kSecondsPerMinute;
    }
    return date;
}

// The month indexes kMonthNames without a check, here and in MboxLineDate, so it must be 1 to 12;
// a default MailDateTime, with month 0, must not be passed. The tables keep the names English
// whatever the locale.
std::string Rfc5322Date(const MailDateTime& date) {
    char text[48];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d -0000",
                  kWeekdayNames[WeekdayOf(date).c_encoding()], date.day,
                  kMonthNames[static_cast<std::size_t>(date.month - 1)], date.year, date.hour,
                  date.minute, date.second);
    return text;
}

std::string MboxLineDate(const MailDateTime& date) {
    char text[48];
    // %2d pads the day with a blank, not a zero, so with a four-digit year the text is always 24
    // characters long.
    std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %04d",
                  kWeekdayNames[WeekdayOf(date).c_encoding()],
                  kMonthNames[static_cast<std::size_t>(date.month - 1)], date.day, date.hour,
                  date.minute, date.second, date.year);
    return text;
}

// Largest unit first and padded with zeros, so for years of up to four digits sorting the texts
// sorts the dates.
std::string IsoDate(const MailDateTime& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.year, date.month,
                  date.day, date.hour, date.minute, date.second);
    return text;
}

}  // namespace velmora
