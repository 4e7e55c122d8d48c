// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The calendar date in the date text of a message's .fti record, read as readers read it.
//
// Forms read (parts between blanks, tabs, commas or the form's own separator):
//  - day first with a month name: "14 Dec 26  12:00:00", "5  Aug 96", "14-Dec-2026 12:00",
//    also after a weekday: "Mon  7 Dec 26 10:24", "Lun, 14 Dic 2026";
//  - ISO: "2026-12-14", "2026-12-14 10:24", "2026-12-14 10:24:00";
//  - month first, all digits: "12-14-26", "12/14/2026 12:00";
//  - day first, all digits with points: "14.12.26", "14.12.2026 12:00".
// Month and weekday names are English or Italian, as a three-letter name or in full, compared
// without regard to case ("Dec", "dic", "December", "dicembre"). A year of one or two digits
// lies between this year - 80 and this year + 19, of three digits it counts from 1900, of four
// it is taken as written. What follows the date is its time when it reads HH:MM or HH:MM:SS, and
// is otherwise passed over.
//
// A text of blanks or zero bytes, or a date whose day and year are both 0 ("00 Aug 00",
// "00-00-00"), is empty: the packer wrote no date. Any other text that forms none of these
// dates, or no valid calendar day ("30 Feb 26", "10 Agu 26", "14 Dec"), is unreadable.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora {

class MessageDate {
public:
    enum class Kind : std::uint8_t { Empty, Unreadable, Date };

    // text: the date field as stored (read up to its first zero byte); thisYear places one- and
    // two-digit years.
    static MessageDate Read(std::string_view text, int thisYear);

    Kind kind() const { return kind_; }
    bool isDate() const { return kind_ == Kind::Date; }
    // The calendar day; meaningful only for Kind::Date.
    std::chrono::year_month_day date() const { return date_; }
    // The time of day the text gives after the date, when it gives a valid one.
    std::optional<std::chrono::seconds> timeOfDay() const { return time_; }

private:
    Kind kind_ = Kind::Unreadable;
    std::chrono::year_month_day date_{};
    std::optional<std::chrono::seconds> time_;
};

// The full year a one- or two-digit year denotes, counted from thisYear.
int YearFromTwoDigits(int twoDigits, int thisYear);

}  // namespace velmora
