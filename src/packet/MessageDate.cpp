// SPDX-License-Identifier: GPL-3.0-or-later
#include "packet/MessageDate.h"

#include <array>
#include <cstddef>

#include "base/NameCase.h"

namespace velmora {
namespace {

using namespace std::chrono;

// Dates count in whole years from 1900 when written with three digits.
constexpr int kThreeDigitYearBase = 1900;
// The window of a two-digit year: from this year - 80 to this year + 19.
constexpr int kTwoDigitYearAhead = 19;
constexpr int kCentury = 100;
constexpr std::size_t kMaxYearDigits = 4;
constexpr std::size_t kMaxDayDigits = 2;  // also a month written in digits
constexpr std::size_t kIsoYearDigits = 4;
// A name is told by at least this many letters ("Dec", "dic", "Sept", "dicembre").
constexpr std::size_t kShortestName = 3;
// More parts than any form has: what follows them is never looked at.
constexpr std::size_t kMaxParts = 8;
constexpr int kNumberCap = 1'000'000;

constexpr int kLastHour = 23;
constexpr int kLastMinute = 59;
constexpr int kLastSecond = 59;

struct MonthNames {
    std::string_view english, italian;
};
constexpr std::array<MonthNames, 12> kMonths = {{
    {"january", "gennaio"},
    {"february", "febbraio"},
    {"march", "marzo"},
    {"april", "aprile"},
    {"may", "maggio"},
    {"june", "giugno"},
    {"july", "luglio"},
    {"august", "agosto"},
    {"september", "settembre"},
    {"october", "ottobre"},
    {"november", "novembre"},
    {"december", "dicembre"},
}};
// Three letters tell a weekday: "Mon", "Monday", "Lun", "Lunedi".
constexpr std::array<std::string_view, 14> kWeekdays = {
    "mon", "tue", "wed", "thu", "fri", "sat", "sun",
    "lun", "mar", "mer", "gio", "ven", "sab", "dom",
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == ',';
}
// The separators a form is told by; a blank between parts reads as ' '.
bool IsFormSeparator(char c) {
    return c == '-' || c == '/' || c == '.';
}

struct Part {
    std::string_view text;
    char separatorAfter = ' ';  // the form separator after it, or ' ' for blanks or the end

    bool isNumber() const {
        if (text.empty()) return false;
        for (const char c : text) {
            if (!IsDigit(c)) return false;
        }
        return true;
    }
    bool isName() const {
        if (text.size() < kShortestName) return false;
        for (const char c : text) {
            if (IsDigit(c) || c == ':') return false;
        }
        return true;
    }
    // Its value; a run of digits longer than any field's stops growing, never overflows.
    int number() const {
        int value = 0;
        for (const char c : text) {
            if (value < kNumberCap) value = value * 10 + (c - '0');
        }
        return value;
    }
};

struct Parts {
    std::array<Part, kMaxParts> part{};
    std::size_t count = 0;
};

Parts SplitParts(std::string_view text) {
    Parts parts;
    std::size_t i = 0;
    while (i < text.size() && parts.count < kMaxParts) {
        while (i < text.size() && (IsBlank(text[i]) || IsFormSeparator(text[i]))) ++i;
        const std::size_t begin = i;
        while (i < text.size() && !IsBlank(text[i]) && !IsFormSeparator(text[i])) ++i;
        if (i == begin) break;
        Part part{text.substr(begin, i - begin)};
        for (; i < text.size() && (IsBlank(text[i]) || IsFormSeparator(text[i])); ++i) {
            if (IsFormSeparator(text[i])) part.separatorAfter = text[i];
        }
        parts.part[parts.count++] = part;
    }
    return parts;
}

bool StartsIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// The month a name gives: its first letters, at least three, in English or Italian.
std::optional<unsigned> MonthOfName(const Part& part) {
    if (!part.isName()) return std::nullopt;
    for (std::size_t i = 0; i < kMonths.size(); ++i) {
        if (StartsIgnoringCase(kMonths[i].english, part.text) ||
            StartsIgnoringCase(kMonths[i].italian, part.text)) {
            return static_cast<unsigned>(i + 1);
        }
    }
    return std::nullopt;
}

bool IsWeekday(const Part& part) {
    if (!part.isName()) return false;
    for (const auto name : kWeekdays) {
        if (StartsIgnoringCase(part.text, name)) return true;
    }
    return false;
}

bool IsShortNumber(const Part& part) {
    return part.isNumber() && part.text.size() <= kMaxDayDigits;
}

// The year a part gives, placed as its number of digits says.
std::optional<int> YearOf(const Part& part, int thisYear) {
    if (!part.isNumber()) return std::nullopt;
    const int value = part.number();
    switch (part.text.size()) {
        case 1:
        case 2:
            return YearFromTwoDigits(value, thisYear);
        case 3:
            return kThreeDigitYearBase + value;
        case kMaxYearDigits:
            return value;
        default:
            return std::nullopt;
    }
}

// "H:MM" or "HH:MM", then ":SS" or nothing.
std::optional<seconds> TimeOf(std::string_view text) {
    int fields[3] = {0, 0, 0};
    std::size_t count = 0;
    std::size_t i = 0;
    while (count < 3) {
        const std::size_t begin = i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        const std::size_t digits = i - begin;
        if (digits == 0 || digits > 2 || (count > 0 && digits != 2)) return std::nullopt;
        fields[count++] = Part{text.substr(begin, digits)}.number();
        if (i == text.size()) break;
        if (text[i++] != ':') return std::nullopt;
    }
    if (i != text.size() || count < 2) return std::nullopt;
    if (fields[0] > kLastHour || fields[1] > kLastMinute || fields[2] > kLastSecond) {
        return std::nullopt;
    }
    return hours{fields[0]} + minutes{fields[1]} + seconds{fields[2]};
}

// A date's three numbers as written, before they are made a calendar day.
struct Written {
    std::optional<int> year;  // nullopt: no year that reads
    unsigned month = 0;       // 0: no month that reads
    unsigned day = 0;
    bool zero = false;     // day and year written as 0: no date at all
    std::size_t next = 0;  // the part after the date
};

// The date that starts at part `at`, if any form fits.
std::optional<Written> ReadForm(const Parts& parts, std::size_t at, int thisYear) {
    if (parts.count < at + 3) return std::nullopt;
    const Part& a = parts.part[at];
    const Part& b = parts.part[at + 1];
    const Part& c = parts.part[at + 2];
    Written w;
    w.next = at + 3;
    const char separator = a.separatorAfter;
    const bool numeric = a.isNumber() && IsShortNumber(b) && c.isNumber() &&
                         IsFormSeparator(separator) && b.separatorAfter == separator;
    if (numeric && a.text.size() == kIsoYearDigits && separator != '.' && IsShortNumber(c)) {
        w.year = a.number();
        w.month = static_cast<unsigned>(b.number());
        w.day = static_cast<unsigned>(c.number());
        w.zero = w.day == 0 && *w.year == 0;
    } else if (numeric && IsShortNumber(a)) {
        const bool dayFirst = separator == '.';
        w.year = YearOf(c, thisYear);
        w.month = static_cast<unsigned>((dayFirst ? b : a).number());
        w.day = static_cast<unsigned>((dayFirst ? a : b).number());
        w.zero = w.day == 0 && c.number() == 0;
    } else if (IsShortNumber(a) && b.isName() && c.isNumber()) {
        w.year = YearOf(c, thisYear);
        w.month = MonthOfName(b).value_or(0);
        w.day = static_cast<unsigned>(a.number());
        w.zero = w.day == 0 && c.number() == 0;
    } else {
        return std::nullopt;
    }
    return w;
}

}  // namespace

int YearFromTwoDigits(int twoDigits, int thisYear) {
    const int last = thisYear + kTwoDigitYearAhead;
    const int back = ((last - twoDigits) % kCentury + kCentury) % kCentury;
    return last - back;
}

MessageDate MessageDate::Read(std::string_view text, int thisYear) {
    MessageDate result;
    text = text.substr(0, text.find('\0'));
    if (text.find_first_not_of(" \t") == std::string_view::npos) {
        result.kind_ = Kind::Empty;
        return result;
    }
    const Parts parts = SplitParts(text);
    std::optional<Written> written = ReadForm(parts, 0, thisYear);
    if (!written && parts.count > 0 && IsWeekday(parts.part[0])) {
        written = ReadForm(parts, 1, thisYear);
    }
    if (!written) return result;
    if (written->zero) {
        result.kind_ = Kind::Empty;
        return result;
    }
    if (!written->year || written->month == 0) return result;
    const year_month_day date{year{*written->year}, month{written->month}, day{written->day}};
    if (!date.ok()) return result;
    result.kind_ = Kind::Date;
    result.date_ = date;
    if (written->next < parts.count) result.time_ = TimeOf(parts.part[written->next].text);
    return result;
}

}  // namespace velmora
