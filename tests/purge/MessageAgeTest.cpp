// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "packet/FtiRecord.h"
#include "purge/MessageAge.h"

namespace velmora {
namespace {

using std::chrono::year;
using std::chrono::year_month_day;

// Checks how the date text of a message record becomes an age in days. Three tests run tables of
// date, today and expected age through AgeOf, which stores the text in an FtiRecord and hands what
// the record gives back to differenza, so storage and parsing are tested together. Today is passed
// in, so no result depends on the clock. An undated message counts as 600 days old, while a text
// that forms no date gives no age. The last test checks the century chosen for two-digit years,
// directly and then through a date text.
constexpr year_month_day kAug15th96 = year{1996} / 8 / 15;
constexpr year_month_day kDec24th26 = year{2026} / 12 / 24;

struct AgeCase {
    const char* what;
    std::string date;  // stored in the 20-byte field, zero-padded like a packer leaves it
    year_month_day today;
    // Negative when the date lies after today. Empty when the text forms no date or the age does
    // not fit a signed 16-bit number: 31 Dec 1936 is 32767 days before 17 Sep 2026 and still
    // counts, while 30 Dec 1936 gives nothing.
    std::optional<int> age;
};

// The result is rebuilt as an optional of plain int so that it compares directly with the age
// column of the tables.
std::optional<int> AgeOf(const std::string& date, year_month_day today) {
    FtiRecord record;
    record.setDate(date);
    const auto age = differenza(record.date(), today);
    return age ? std::optional<int>(*age) : std::nullopt;
}

TEST(MessageAge, FidoNetDates) {
    const AgeCase cases[] = {
        {"zero bytes", std::string(20, '\0'), kAug15th96, 600},
        {"blanks", std::string(20, ' '), kAug15th96, 600},
        {"zero day and year", "00 Aug 00", kAug15th96, 600},
        {"ten days before", "05 Aug 96  12:00:00", kAug15th96, 10},
        {"today", "05 Aug 96  12:00:00", year{1996} / 8 / 5, 0},
        {"tomorrow", "05 Aug 96  12:00:00", year{1996} / 8 / 4, -1},
        {"one-digit day then a blank", "5  Aug 96  12:00:00", kAug15th96, 10},
        {"blank then a one-digit day", " 5 Aug 96  12:00:00", kAug15th96, 10},
        // A month that is none, or no year, forms no date: the purge keeps the message.
        {"misspelt month", "10 Agu 96  12:00:00", kAug15th96, std::nullopt},
        {"zero bytes for a month", std::string("10 \0\0\0 96", 9), kAug15th96, std::nullopt},
        {"month name in capitals", "05 AUG 96  12:00:00", kAug15th96, 10},
        {"month name in small letters", "05 aug 96  12:00:00", kAug15th96, 10},
        {"29 Feb of a leap year", "29 Feb 96  00:00:00", year{1996} / 3 / 1, 1},
        {"30 Feb", "30 Feb 96  00:00:00", kAug15th96, std::nullopt},
        {"31 Apr", "31 Apr 96  00:00:00", kAug15th96, std::nullopt},
        {"day 0, year not 0", "00 Aug 96  12:00:00", kAug15th96, std::nullopt},
        {"year 00, day not 0", "10 Jan 00  12:00:00", kAug15th96, -1243},
        {"no year at all", "10 Jan", kAug15th96, std::nullopt},
        {"words, not a date", "yesterday evening", kAug15th96, std::nullopt},
        {"blank then a one-digit year", "24 Dec  6", kDec24th26, 7305},
    };
    for (const auto& c : cases) {
        // An empty optional equals only another empty one, so an unreadable date that is read as
        // some number fails here just as a wrong number does.
        EXPECT_EQ(AgeOf(c.date, c.today), c.age) << c.what;
    }
}

TEST(MessageAge, DatesOtherPackersWrite) {
    // The year 126 is 1900 + 126 = 2026, so 14 Dec is 10 days before 24 Dec. The year 099 is 1999:
    // 27 years of 365 days and 7 leap days make 9862.
    const AgeCase cases[] = {
        {"three-digit year counts from 1900", "14 Dec 126 12:00:00", kDec24th26, 10},
        {"three-digit year 099", "24 Dec 099", kDec24th26, 9862},
        {"four-digit year", "14 Dec 2026 12:00", kDec24th26, 10},
        {"dashes and four digits", "14-Dec-2026 12:00", kDec24th26, 10},
        {"dashes and two digits", "14-Dec-26 12:00:00", kDec24th26, 10},
        {"month first with dashes", "12-14-26 12:00", kDec24th26, 10},
        {"month first with slashes", "12/14/26", kDec24th26, 10},
        {"month first, four-digit year", "12-14-2026 12:00", kDec24th26, 10},
        {"month first, zero-filled", "00-00-00 00:00", kDec24th26, 600},
        {"month first, month 13", "13-14-26 12:00", kDec24th26, std::nullopt},
        {"month first, day 0", "12-00-26 12:00", kDec24th26, std::nullopt},
        {"month first, 31 Nov", "11/31/26", kDec24th26, std::nullopt},
        {"five-digit year", "14 Dec 20266", kDec24th26, std::nullopt},
        {"age beyond 16 bits", "14 Dec 1900", kDec24th26, std::nullopt},
        {"age just inside 16 bits", "31 Dec 1936", year{2026} / 9 / 17, 32767},
        {"age just outside 16 bits", "30 Dec 1936", year{2026} / 9 / 17, std::nullopt},
        {"negative age beyond 16 bits", "01 Jan 9999", kDec24th26, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AgeOf(c.date, c.today), c.age) << c.what;
    }
}

// The forms the reports of lost mail came with: a week old, none of them may read as undated,
// as another year or as January.
TEST(MessageAge, WeekdayFirstIsoAndItalianDates) {
    // Zeros in ISO form still mean undated and give 600, while a real year with an impossible day
    // gives no age.
    const AgeCase cases[] = {
        {"weekday first", "Mon  7 Dec 26 10:24", kDec24th26, 17},
        {"weekday first, two-digit day", "Mon 14 Dec 26 10:24", kDec24th26, 10},
        {"Italian weekday first", "Lun 14 Dic 26 10:24", kDec24th26, 10},
        {"ISO", "2026-12-14", kDec24th26, 10},
        {"ISO with a time", "2026-12-14 10:24:00", kDec24th26, 10},
        {"Italian month", "14 Dic 26  10:24:00", kDec24th26, 10},
        {"Italian month, August", "14 Ago 26", kDec24th26, 132},
        {"month in full", "14 dicembre 2026", kDec24th26, 10},
        {"day first with points", "14.12.26 10:24", kDec24th26, 10},
        {"ISO zero-filled", "0000-00-00", kDec24th26, 600},
        {"ISO, 31 Nov", "2026-11-31", kDec24th26, std::nullopt},
        {"a weekday that is none", "Xyz 14 Dec 26 10:24", kDec24th26, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AgeOf(c.date, c.today), c.age) << c.what;
    }
}

TEST(MessageAge, TwoDigitYearsLieFromEightyYearsBackToNineteenAhead) {
    struct YearCase {
        int twoDigits;
        int thisYear;
        int fullYear;
    };
    // The window runs from thisYear - 80 to thisYear + 19, a hundred years, so two digits fit one
    // year in it. In 2026 it is 1946 to 2045: 45 gives 2045 and 46 gives 1946. In 2081 it reaches
    // 2100, which is what 0 gives.
    const YearCase cases[] = {
        {45, 2026, 2045}, {46, 2026, 1946}, {26, 2026, 2026}, {96, 1996, 1996},
        {15, 1996, 2015}, {16, 1996, 1916}, {0, 1996, 2000},  {99, 2000, 1999},
        {19, 2000, 2019}, {20, 2000, 1920}, {0, 2081, 2100},  {99, 2081, 2099},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(YearFromTwoDigits(c.twoDigits, c.thisYear), c.fullYear)
            << c.twoDigits << " in " << c.thisYear;
    }
    // The same edges through a date text.
    EXPECT_EQ(AgeOf("01 Jan 46", year{2026} / 1 / 1), 29220);
    // Here 45 reads as 2045, 19 years ahead, for an age of -6940 days. The dereference needs an
    // age to be present.
    EXPECT_LT(*AgeOf("01 Jan 45", year{2026} / 1 / 1), 0);
}

}  // namespace
}  // namespace velmora
