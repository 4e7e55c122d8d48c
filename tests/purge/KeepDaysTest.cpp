// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "purge/KeepDays.h"

namespace velmora {
namespace {

TEST(KeepDays, LeadingNumberOfTheAnswer) {
    struct Case {
        std::string answer;
        double days;
    };
    // Leading blanks, one sign and one decimal point are accepted, and reading stops at the first
    // character that does not fit: "1.2.3" gives 1.2 and "1e3" gives 1. Without a digit the answer
    // is 0.
    const Case cases[] = {
        {"30", 30},  {"45abc", 45}, {" 7.5", 7.5},  {"\t 12 days", 12}, {"", 0},    {"abc", 0},
        {"   ", 0},  {"0", 0},      {"-3", -3},     {"+4", 4},          {"-", 0},   {".", 0},
        {".5", 0.5}, {"5.", 5},     {"1.2.3", 1.2}, {"1e3", 1},         {"inf", 0}, {"nan", 0},
        {"4 5", 4},  {"7,5", 7},    {"- 3", 0},     {"0030", 30},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LeadingNumber(c.answer), c.days) << '"' << c.answer << '"';
    }
}

TEST(KeepDays, AnswersTooLongForADouble) {
    // Too large a number is held at the greatest finite double instead of becoming infinity; one
    // too small to represent becomes 0.
    EXPECT_EQ(LeadingNumber(std::string(400, '9')), std::numeric_limits<double>::max());
    EXPECT_EQ(LeadingNumber("0." + std::string(400, '0') + "1"), 0.0);
}

TEST(KeepDays, FormatForTheQuestion) {
    struct Case {
        double days;
        const char* text;
    };
    // Negative zero loses its sign, and large values are written out without an exponent.
    const Case cases[] = {
        {30, "30"},
        {45, "45"},
        {7.5, "7.5"},
        {0.1, "0.1"},
        {-3, "-3"},
        {-0.0, "0"},
        {1e20, "100000000000000000000"},
        {2.25, "2.25"},
        {-7.5, "-7.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDays(c.days), c.text) << c.days;
    }
}

}  // namespace
}  // namespace velmora
