// SPDX-License-Identifier: GPL-3.0-or-later
#include "purge/MessageAge.h"

#include <array>
#include <cstddef>
#include <limits>

#include "base/NameCase.h"

namespace velmora {
namespace {

// Zero-based offsets in the date text.
constexpr std::size_t kDayAt = 0;  // "DD Mon YY": the day, 2 bytes
constexpr std::size_t kDayWidth = 2;
constexpr std::size_t kMonthNameAt = 3;  // the month name, 3 bytes
constexpr std::size_t kMonthNameWidth = 3;
constexpr std::size_t kYearAt = 7;  // the year's digits start here, after at most one blank

constexpr std::size_t kNumericMonthAt = 0;  // "MM-DD-YY": month, separator, day, separator
constexpr std::size_t kNumericFirstSeparatorAt = 2;
constexpr std::size_t kNumericDayAt = 3;
constexpr std::size_t kNumericSecondSeparatorAt = 5;
constexpr std::size_t kNumericYearAt = 6;
static_assert(kNumericYearAt == kNumericSecondSeparatorAt + 1);

// Dates count in whole years from 1900 when written with three digits.
constexpr int kThreeDigitYearBase = 1900;
// The window of a two-digit year: from this year - 80 to this year + 19.
constexpr int kTwoDigitYearAhead = 19;
constexpr int kCentury = 100;
constexpr std::size_t kMaxYearDigits = 4;

constexpr std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

char At(std::string_view text, std::size_t i) {
    return i < text.size() ? text[i] : '\0';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsNumericSeparator(char c) {
    return c == '-' || c == '/';
}

// The number at the start of the width bytes at `at`, after leading blanks; 0 when they do not
// begin with a digit.
int NumberIn(std::string_view text, std::size_t at, std::size_t width) {
    std::size_t i = at;
    const std::size_t end = at + width;
    while (i < end && IsBlank(At(text, i))) ++i;
    int value = 0;
    for (; i < end && IsDigit(At(text, i)); ++i) value = value * 10 + (At(text, i) - '0');
    return value;
}

// Two digits exactly, at `at`.
std::optional<int> TwoDigitsAt(std::string_view text, std::size_t at) {
    const char a = At(text, at);
    const char b = At(text, at + 1);
    if (!IsDigit(a) || !IsDigit(b)) return std::nullopt;
    return (a - '0') * 10 + (b - '0');
}

struct YearText {
    int value = 0;           // the number as written
    std::size_t digits = 0;  // how many digits it was written with
};

// The run of digits at `at`, after at most `blanks` leading blanks. A run longer than any year is
// reported with its length and no value.
YearText YearDigitsAt(std::string_view text, std::size_t at, std::size_t blanks) {
    std::size_t i = at;
    while (i < at + blanks && IsBlank(At(text, i))) ++i;
    YearText year;
    for (; IsDigit(At(text, i)); ++i) {
        if (++year.digits <= kMaxYearDigits) year.value = year.value * 10 + (At(text, i) - '0');
    }
    return year;
}

// The full year of a year text, or nullopt when it has too many digits.
std::optional<int> FullYear(const YearText& year, int thisYear) {
    switch (year.digits) {
        case 0:  // nothing written reads as 0, a two-digit year
        case 1:
        case 2:
            return YearFromTwoDigits(year.value, thisYear);
        case 3:
            return kThreeDigitYearBase + year.value;
        case 4:
            return year.value;
        default:
            return std::nullopt;
    }
}

unsigned MonthFromName(std::string_view text) {
    if (text.size() < kMonthNameAt + kMonthNameWidth) return 1;
    const auto name = text.substr(kMonthNameAt, kMonthNameWidth);
    for (std::size_t i = 0; i < kMonthNames.size(); ++i) {
        if (EqualsIgnoreCase(name, kMonthNames[i])) return static_cast<unsigned>(i + 1);
    }
    return 1;  // a name that is no month counts as January
}

bool IsNumericForm(std::string_view text) {
    const char first = At(text, kNumericFirstSeparatorAt);
    return TwoDigitsAt(text, kNumericMonthAt) && IsNumericSeparator(first) &&
           TwoDigitsAt(text, kNumericDayAt) && At(text, kNumericSecondSeparatorAt) == first;
}

struct DateParts {
    unsigned day = 0;
    unsigned month = 1;
    YearText year;
};

DateParts ReadParts(std::string_view text) {
    DateParts parts;
    if (IsNumericForm(text)) {
        parts.month = static_cast<unsigned>(*TwoDigitsAt(text, kNumericMonthAt));
        parts.day = static_cast<unsigned>(*TwoDigitsAt(text, kNumericDayAt));
        parts.year = YearDigitsAt(text, kNumericYearAt, 0);
    } else {
        parts.day = static_cast<unsigned>(NumberIn(text, kDayAt, kDayWidth));
        parts.month = MonthFromName(text);
        parts.year = YearDigitsAt(text, kYearAt, 1);
    }
    return parts;
}

}  // namespace

int YearFromTwoDigits(int twoDigits, int thisYear) {
    const int last = thisYear + kTwoDigitYearAhead;
    const int back = ((last - twoDigits) % kCentury + kCentury) % kCentury;
    return last - back;
}

namespace {

bool Undated(const DateParts& parts) {
    return parts.day == 0 && parts.year.value == 0 && parts.year.digits <= kMaxYearDigits;
}

std::optional<std::chrono::year_month_day> DateOf(const DateParts& parts,
                                                  std::chrono::year_month_day today) {
    using namespace std::chrono;
    if (!today.ok()) return std::nullopt;
    const auto fullYear = FullYear(parts.year, static_cast<int>(today.year()));
    if (!fullYear) return std::nullopt;
    const year_month_day date{year{*fullYear}, month{parts.month}, day{parts.day}};
    if (!date.ok()) return std::nullopt;
    return date;
}

}  // namespace

std::optional<std::chrono::year_month_day> MessageDate(std::string_view dateField,
                                                       std::chrono::year_month_day today) {
    const DateParts parts = ReadParts(dateField);
    if (Undated(parts)) return std::nullopt;
    return DateOf(parts, today);
}

std::optional<std::int16_t> differenza(std::string_view dateField,
                                       std::chrono::year_month_day today) {
    using namespace std::chrono;
    const DateParts parts = ReadParts(dateField);
    if (Undated(parts)) return kUndatedMessageAge;
    const auto date = DateOf(parts, today);
    if (!date) return std::nullopt;
    const auto age = (sys_days{today} - sys_days{*date}).count();
    if (age < std::numeric_limits<std::int16_t>::min() ||
        age > std::numeric_limits<std::int16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(age);
}

}  // namespace velmora
