// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/MailDate.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

#include "base/NameCase.h"

namespace velmora {
namespace {

constexpr std::array<std::string_view, 12> kEnglishMonths = {
    "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
constexpr std::array<std::string_view, 12> kItalianMonths = {
    "gen", "feb", "mar", "apr", "mag", "giu", "lug", "ago", "set", "ott", "nov", "dic"};
constexpr std::array<std::string_view, 7> kEnglishWeekdays = {"sun", "mon", "tue", "wed",
                                                              "thu", "fri", "sat"};
constexpr std::array<std::string_view, 7> kItalianWeekdays = {"dom", "lun", "mar", "mer",
                                                              "gio", "ven", "sab"};
constexpr std::array<const char*, 7> kWeekdayNames = {"Sun", "Mon", "Tue", "Wed",
                                                      "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr int kYearsBack = 80;  // a two-digit year lies from this year - 80 to this year + 19
constexpr int kYearsAhead = 19;
constexpr int kThreeDigitYearBase = 1900;

struct Token {
    enum class Kind { Number, Word, Time } kind;
    std::string_view text;
    int value = 0;   // Number: its value
    int digits = 0;  // Number: how many digits
    int hour = 0, minute = 0, second = 0;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Numbers, words and times ("12:00", "12:00:30"), everything else parting them; the field
// ends at its first zero byte.
std::vector<Token> Tokens(std::string_view field) {
    if (const auto zero = field.find('\0'); zero != std::string_view::npos) {
        field = field.substr(0, zero);
    }
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < field.size()) {
        const char c = field[i];
        if (IsDigit(c)) {
            std::size_t end = i;
            int value = 0;
            while (end < field.size() && IsDigit(field[end])) {
                if (end - i < 6) value = value * 10 + (field[end] - '0');
                ++end;
            }
            Token number{Token::Kind::Number, field.substr(i, end - i), value,
                         static_cast<int>(end - i)};
            // A time: hours, ':', minutes and perhaps ':' seconds.
            if (end < field.size() && field[end] == ':' && number.digits <= 2) {
                std::array<int, 3> parts{value, 0, 0};
                std::size_t part = 0;
                std::size_t at = end;
                while (part < 2 && at + 1 < field.size() && field[at] == ':' &&
                       IsDigit(field[at + 1])) {
                    ++at;
                    int v = 0;
                    int n = 0;
                    while (at < field.size() && IsDigit(field[at])) {
                        v = v * 10 + (field[at] - '0');
                        ++at;
                        ++n;
                    }
                    if (n > 2) break;
                    parts[++part] = v;
                }
                if (part >= 1) {
                    Token time{Token::Kind::Time, field.substr(i, at - i)};
                    time.hour = parts[0];
                    time.minute = parts[1];
                    time.second = parts[2];
                    tokens.push_back(time);
                    i = at;
                    continue;
                }
            }
            tokens.push_back(number);
            i = end;
        } else if (IsLetter(c)) {
            std::size_t end = i;
            while (end < field.size() && IsLetter(field[end])) ++end;
            tokens.push_back({Token::Kind::Word, field.substr(i, end - i)});
            i = end;
        } else {
            ++i;
        }
    }
    return tokens;
}

// 1-12 for a month's name (its first three letters, English or Italian), 0 for none.
int MonthOf(std::string_view word) {
    if (word.size() < 3) return 0;
    const std::string start = FoldCase(word.substr(0, 3));
    for (std::size_t i = 0; i < kEnglishMonths.size(); ++i) {
        if (start == kEnglishMonths[i] || start == kItalianMonths[i])
            return static_cast<int>(i) + 1;
    }
    return 0;
}

bool IsWeekday(std::string_view word) {
    if (word.size() < 3) return false;
    const std::string start = FoldCase(word.substr(0, 3));
    for (std::size_t i = 0; i < kEnglishWeekdays.size(); ++i) {
        if (start == kEnglishWeekdays[i] || start == kItalianWeekdays[i]) return true;
    }
    return false;
}

std::optional<int> FullYear(const Token& year, int thisYear) {
    if (year.kind != Token::Kind::Number) return std::nullopt;
    switch (year.digits) {
        case 1:
        case 2: {
            int full = thisYear - thisYear % 100 + year.value;
            if (full > thisYear + kYearsAhead) full -= 100;
            if (full < thisYear - kYearsBack) full += 100;
            return full;
        }
        case 3:
            return kThreeDigitYearBase + year.value;
        case 4:
            return year.value;
        default:
            return std::nullopt;
    }
}

bool IsNumber(const Token& t) {
    return t.kind == Token::Kind::Number;
}
bool IsWord(const Token& t) {
    return t.kind == Token::Kind::Word;
}

std::chrono::weekday WeekdayOf(const MailDateTime& date) {
    return std::chrono::weekday{std::chrono::sys_days{
        std::chrono::year{date.year} / std::chrono::month{static_cast<unsigned>(date.month)} /
        std::chrono::day{static_cast<unsigned>(date.day)}}};
}

}  // namespace

std::optional<MailDateTime> ReadMessageDate(std::string_view field, int thisYear) {
    std::vector<Token> tokens = Tokens(field);
    std::vector<Token> date;
    std::optional<Token> time;
    for (const Token& t : tokens) {
        if (t.kind == Token::Kind::Time) {
            if (!time) time = t;
        } else if (!time) {
            date.push_back(t);
        }
    }
    // A leading weekday ("Mon 05 Aug 96", "mar 5 ago 26") says nothing more; a month's name
    // followed by the day ("Mar 05 2026") is no weekday.
    if (date.size() >= 4 && IsWord(date[0]) && IsWeekday(date[0].text)) {
        date.erase(date.begin());
    } else if (date.size() == 4 && IsWord(date[0]) && IsNumber(date[1]) && IsWord(date[2])) {
        date.erase(date.begin());
    }
    if (date.size() < 3) return std::nullopt;

    int day = 0;
    int month = 0;
    std::optional<int> year;
    if (IsNumber(date[0]) && IsWord(date[1]) && IsNumber(date[2])) {  // 05 Aug 96
        day = date[0].value;
        month = MonthOf(date[1].text);
        year = FullYear(date[2], thisYear);
    } else if (IsWord(date[0]) && IsNumber(date[1]) && IsNumber(date[2])) {  // Aug 05 1996
        month = MonthOf(date[0].text);
        day = date[1].value;
        year = FullYear(date[2], thisYear);
    } else if (IsNumber(date[0]) && IsNumber(date[1]) && IsNumber(date[2])) {
        if (date[0].digits == 4) {  // 1996-08-05
            year = date[0].value;
            month = date[1].value;
            day = date[2].value;
        } else {  // 08-05-96
            month = date[0].value;
            day = date[1].value;
            year = FullYear(date[2], thisYear);
        }
    } else {
        return std::nullopt;
    }
    if (!year || *year < 1 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year{*year},
                                          std::chrono::month{static_cast<unsigned>(month)},
                                          std::chrono::day{static_cast<unsigned>(day)}};
    if (!ymd.ok()) return std::nullopt;
    MailDateTime result{*year, month, day, 0, 0, 0};
    if (time) {
        if (time->hour > 23 || time->minute > 59 || time->second > 60) return std::nullopt;
        result.hour = time->hour;
        result.minute = time->minute;
        result.second = time->second;
    }
    return result;
}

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
    std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %04d",
                  kWeekdayNames[WeekdayOf(date).c_encoding()],
                  kMonthNames[static_cast<std::size_t>(date.month - 1)], date.day, date.hour,
                  date.minute, date.second, date.year);
    return text;
}

std::string IsoDate(const MailDateTime& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.year, date.month,
                  date.day, date.hour, date.minute, date.second);
    return text;
}

}  // namespace velmora
