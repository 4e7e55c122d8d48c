// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "packet/MessageDate.h"

namespace velmora {
namespace {

using namespace std::chrono;
using Kind = MessageDate::Kind;

// Checks how MessageDate::Read sorts the date text of a message into a date, an empty field or
// unreadable text. One table pairs texts with the expected kind, date and time of day, and a loop
// reads them all and names the failing row by its label. A second test covers how years written
// short get their century. The current year is passed in as a number, so the results do not depend
// on the day the tests run.
constexpr int kThisYear = 2026;

struct DateCase {
    const char* what;
    std::string text;
    Kind kind;
    // Compared only in rows of Kind::Date; the other rows leave it at its default.
    year_month_day date{};             // for Kind::Date
    // Empty means the text gives no valid time, which still leaves the date valid: "14 Dec 26
    // 25:00" is expected as 14 December 2026 without a time.
    std::optional<seconds> time = {};  // for Kind::Date
};

// The sum converts to seconds since midnight, so At(10, 24, 31) is 36000 + 1440 + 31 = 37471.
constexpr seconds At(int h, int m, int s = 0) {
    return hours{h} + minutes{m} + seconds{s};
}

TEST(MessageDate, EveryFormReadWithItsTime) {
    // Zero day and zero year together make a field empty, even with a month name, while a zero day
    // with a real year is unreadable. A leading "Mar" before the day is the Italian Tuesday, not
    // March. The zero-padded row gives its length, 9 characters and 4 zero bytes, because a plain
    // literal would end at the first zero.
    const DateCase cases[] = {
        {"FidoNet", "14 Dec 26  10:24:31", Kind::Date, 2026y / 12 / 14, At(10, 24, 31)},
        {"FidoNet, one-digit day", "5  Aug 96  12:00:00", Kind::Date, 1996y / 8 / 5, At(12, 0)},
        {"FidoNet, blank first", " 5 Aug 96", Kind::Date, 1996y / 8 / 5},
        {"dashes", "14-Dec-2026 12:00", Kind::Date, 2026y / 12 / 14, At(12, 0)},
        {"three-digit year", "14 Dec 126", Kind::Date, 2026y / 12 / 14},
        {"weekday first", "Mon  7 Dec 26 10:24", Kind::Date, 2026y / 12 / 7, At(10, 24)},
        {"weekday in full, comma", "Monday, 7 Dec 2026", Kind::Date, 2026y / 12 / 7},
        {"Italian weekday and month", "Mar 15 Dic 26 08:05", Kind::Date, 2026y / 12 / 15, At(8, 5)},
        {"Italian month names", "1 Gen 27", Kind::Date, 2027y / 1 / 1},
        {"Italian May", "3 mag 26", Kind::Date, 2026y / 5 / 3},
        {"Italian June", "3 GIU 26", Kind::Date, 2026y / 6 / 3},
        {"Italian July", "3 Lug 26", Kind::Date, 2026y / 7 / 3},
        {"Italian September", "3 Set 26", Kind::Date, 2026y / 9 / 3},
        {"Italian October", "3 Ott 26", Kind::Date, 2026y / 10 / 3},
        {"September as Sept", "3 Sept 26", Kind::Date, 2026y / 9 / 3},
        {"ISO", "2026-12-14", Kind::Date, 2026y / 12 / 14},
        {"ISO with minutes", "2026-12-14 10:24", Kind::Date, 2026y / 12 / 14, At(10, 24)},
        {"ISO with seconds", "2026-12-14 10:24:59", Kind::Date, 2026y / 12 / 14, At(10, 24, 59)},
        {"month first", "12-14-26 23:59", Kind::Date, 2026y / 12 / 14, At(23, 59)},
        {"month first, slashes", "12/14/2026", Kind::Date, 2026y / 12 / 14},
        {"day first, points", "14.12.2026", Kind::Date, 2026y / 12 / 14},
        {"a time that is none", "14 Dec 26 25:00", Kind::Date, 2026y / 12 / 14},
        {"words after the date", "14 Dec 26 in the evening", Kind::Date, 2026y / 12 / 14},
        {"zero-padded", std::string("14 Dec 26\0\0\0\0", 13), Kind::Date, 2026y / 12 / 14},

        {"zero bytes", std::string(20, '\0'), Kind::Empty},
        {"blanks", std::string(20, ' '), Kind::Empty},
        {"nothing", "", Kind::Empty},
        {"zero day and year", "00 Aug 00", Kind::Empty},
        {"zero day and year, month none", "00 Xyz 00", Kind::Empty},
        {"month first, zero-filled", "00-00-00 00:00", Kind::Empty},
        {"ISO, zero-filled", "0000-00-00", Kind::Empty},

        {"misspelt month", "14 Dce 26", Kind::Unreadable},
        {"two letters are no month", "14 De 26", Kind::Unreadable},
        {"no year", "14 Dec", Kind::Unreadable},
        {"year joined to letters", "14 Dec 26pm", Kind::Unreadable},
        {"five-digit year", "14 Dec 20266", Kind::Unreadable},
        {"30 Feb", "30 Feb 26", Kind::Unreadable},
        {"day 0 of a year", "00 Aug 96", Kind::Unreadable},
        {"month 13", "13-14-26", Kind::Unreadable},
        {"separators differ", "12-14/26", Kind::Unreadable},
        {"month name first", "Dec 14 2026", Kind::Unreadable},
        {"a weekday that is none", "Xyz 14 Dec 26", Kind::Unreadable},
        {"weekday alone", "Monday", Kind::Unreadable},
        {"digits without end", "99999999999999999999", Kind::Unreadable},
        {"punctuation", "--/--/--", Kind::Unreadable},
    };
    for (const auto& c : cases) {
        const MessageDate read = MessageDate::Read(c.text, kThisYear);
        EXPECT_EQ(read.kind(), c.kind) << c.what;
        // EXPECT_EQ does not stop the loop, so a wrong kind is already reported here and there is
        // no date worth comparing.
        if (c.kind != Kind::Date || read.kind() != Kind::Date) continue;
        EXPECT_EQ(read.date(), c.date) << c.what;
        // Two optionals are equal only if both are empty or both hold the same value, so a time
        // read where none is expected fails too.
        EXPECT_EQ(read.timeOfDay(), c.time) << c.what;
    }
}

// With 2026 as the current year, 45 lies 19 years ahead and stays in this century, while 46 would
// lie 20 ahead and falls back to 1946.
TEST(MessageDate, ShortYearsArePlacedFromThisYear) {
    EXPECT_EQ(MessageDate::Read("01 Jan 45", 2026).date(), 2045y / 1 / 1);
    EXPECT_EQ(MessageDate::Read("01 Jan 46", 2026).date(), 1946y / 1 / 1);
    EXPECT_EQ(MessageDate::Read("Mon 1 Jan 96", 1996).date(), 1996y / 1 / 1);
    EXPECT_EQ(MessageDate::Read("1-1-5", 2026).date(), 2005y / 1 / 1);
}

}  // namespace
}  // namespace velmora
