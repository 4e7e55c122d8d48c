// SPDX-License-Identifier: GPL-3.0-or-later
// differenza on fuzzed date fields and dates of today. Beyond not crashing: the usual form
// "DD Mon YY" gives what a plain reading of it gives, and any age found leads back to a date
// that, written out in full, has the same age.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "Expect.h"
#include "FuzzInput.h"
#include "purge/MessageAge.h"

namespace velmora::fuzz {
namespace {

using namespace std::chrono;

constexpr const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                   "jul", "aug", "sep", "oct", "nov", "dec"};

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

// The month of a three-letter English name in any case; 0 when it is none.
unsigned MonthOf(std::string_view name) {
    std::string lower;
    for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (unsigned m = 0; m < 12; ++m) {
        if (lower == kMonths[m]) return m + 1;
    }
    return 0;
}

// A plain reading of "DD Mon YY" followed by a blank or a zero byte: the age it gives, or
// nullopt when the text is not in that form (then there is nothing to compare).
std::optional<std::optional<int>> PlainAge(std::string_view text, year_month_day today) {
    if (text.size() < 10 || !Digit(text[0]) || !Digit(text[1]) || text[2] != ' ' ||
        text[6] != ' ' || !Digit(text[7]) || !Digit(text[8]) || (text[9] != ' ' && text[9] != '\0')) {
        return std::nullopt;
    }
    const unsigned month = MonthOf(text.substr(3, 3));
    if (month == 0) return std::nullopt;
    const int day = (text[0] - '0') * 10 + (text[1] - '0');
    const int yy = (text[7] - '0') * 10 + (text[8] - '0');
    if (day == 0 && yy == 0) return std::optional<int>(kUndatedMessageAge);
    const int thisYear = static_cast<int>(today.year());
    int year = thisYear + 19 - ((thisYear + 19 - yy) % 100 + 100) % 100;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                              std::chrono::day{static_cast<unsigned>(day)}};
    if (!date.ok()) return std::optional<int>();
    const auto age = (sys_days{today} - sys_days{date}).count();
    if (age < -32768 || age > 32767) return std::optional<int>();
    return std::optional<int>(static_cast<int>(age));
}

}  // namespace
}  // namespace velmora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    using namespace velmora::fuzz;
    const FuzzInput input(data, size);
    const int dayNumber = (input.option(0) | input.option(1) << 8 | input.option(2) << 16) % 73000;
    const year_month_day today{sys_days{1900y / January / 1} + days{dayNumber}};
    const std::string_view field = input.file(0).value_or(std::string_view()).substr(0, 20);

    const std::optional<std::int16_t> age = differenza(field, today);
    VELMORA_EXPECT(age == differenza(field, today), "differenza is not a function of its inputs");
    if (const auto plain = PlainAge(field, today)) {
        VELMORA_EXPECT(age.has_value() == plain->has_value() && (!age || *age == **plain),
                       "\"DD Mon YY\" read wrong");
    }
    if (age && *age != kUndatedMessageAge) {
        const year_month_day date{sys_days{today} - days{*age}};
        char again[24];
        std::snprintf(
            again, sizeof again, "%02u %s %04d  00:00:00", static_cast<unsigned>(date.day()),
            kMonths[static_cast<unsigned>(date.month()) - 1], static_cast<int>(date.year()));
        VELMORA_EXPECT(differenza(again, today) == age, "an age does not lead back to its date");
    }
    // Two-digit years fall within this year - 80 .. this year + 19 and keep their last digits.
    const int twoDigits = input.option(3) % 100;
    const int thisYear = static_cast<int>(today.year());
    const int full = YearFromTwoDigits(twoDigits, thisYear);
    VELMORA_EXPECT(full >= thisYear - 80 && full <= thisYear + 19 && full % 100 == twoDigits,
                   "a two-digit year was placed outside its window");
    return 0;
}
