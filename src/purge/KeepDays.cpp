// SPDX-License-Identifier: GPL-3.0-or-later
#include "purge/KeepDays.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace velmora {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Room for the longest fixed-point text of a double (about 310 integer digits, or a fraction of
// about 330 digits for the smallest values).
constexpr std::size_t kFormatRoom = 400;

}  // namespace

double LeadingNumber(std::string_view answer) {
    std::size_t i = 0;
    while (i < answer.size() && IsBlank(answer[i])) ++i;
    bool negative = false;
    if (i < answer.size() && (answer[i] == '+' || answer[i] == '-')) {
        negative = answer[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    std::size_t digits = 0;
    for (; i < answer.size() && IsDigit(answer[i]); ++i) ++digits;
    if (i < answer.size() && answer[i] == '.') {
        ++i;
        for (; i < answer.size() && IsDigit(answer[i]); ++i) ++digits;
    }
    if (digits == 0) return 0.0;
    // Only digits and at most one point are left to convert: no exponent, no "inf" or "nan".
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(answer.data() + start, answer.data() + i, value, std::chars_format::fixed);
    if (error == std::errc::result_out_of_range) {
        // Too many digits for a double: huge when the whole part is not 0, else too small to
        // tell from 0.
        const auto whole = answer.substr(start, i - start);
        const auto wholeEnd = std::min(whole.find('.'), whole.size());
        const bool huge =
            whole.substr(0, wholeEnd).find_first_not_of('0') != std::string_view::npos;
        value = huge ? std::numeric_limits<double>::max() : 0.0;
    } else if (error != std::errc{} || end != answer.data() + i) {
        return 0.0;
    }
    return negative ? -value : value;
}

std::string FormatDays(double days) {
    if (days == 0.0 || !std::isfinite(days)) return "0";
    std::array<char, kFormatRoom> text{};
    const auto [end, error] =
        std::to_chars(text.data(), text.data() + text.size(), days, std::chars_format::fixed);
    if (error != std::errc{}) return "0";
    return std::string(text.data(), end);
}

}  // namespace velmora
