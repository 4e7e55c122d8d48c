// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "merge/AreaNumber.h"
#include "merge/AreaOrderedMerge.h"

namespace velmora {
namespace {

using namespace std::string_literals;

// Pins down how areas are ordered when two packets are joined: AreaNumberValue turns the text of
// an area number into a value, and NextAreaTake compares the next area of each side by that value,
// then by text. Leading spaces are skipped, digits count up to the first other character, and at
// most six characters are read, so "1234567" gives 123456. Text that starts with no digit, "-5"
// included, counts as 0.
TEST(AreaNumber, ValueIsTheLeadingDecimalNumber) {
    struct Case {
        std::string text;
        std::int32_t value;
    };
    for (const auto& c : {Case{"1\0\0\0\0\0"s, 1}, Case{"10\0\0\0\0"s, 10}, Case{"999999"s, 999999},
                          Case{"  42\0\0"s, 42}, Case{"007\0\0\0"s, 7}, Case{"12A3\0\0"s, 12},
                          Case{"ABC\0\0\0"s, 0}, Case{"\0\0\0\0\0\0"s, 0}, Case{"-5\0\0\0\0"s, 0},
                          Case{"1234567"s, 123456}}) {
        EXPECT_EQ(AreaNumberValue(c.text), c.value) << c.text;
    }
}

TEST(AreaOrderedMerge, TakesBySmallerValueThenByTextAndSharedAreasOnce) {
    struct Case {
        std::optional<std::string> source;
        std::optional<std::string> destination;
        AreaTake take;
    };
    // Both means the same bytes on each side, not just the same value: "01" and "1" are both 1 yet
    // stay two areas. In the last case 0xE9 is 233 against 65 for 'A'; compared as signed chars it
    // would be -23 and wrongly come first.
    const Case cases[] = {
        {"1\0\0\0\0\0"s, "2\0\0\0\0\0"s, AreaTake::Source},
        {"3\0\0\0\0\0"s, "2\0\0\0\0\0"s, AreaTake::Destination},
        {"2\0\0\0\0\0"s, "2\0\0\0\0\0"s, AreaTake::Both},
        {"10\0\0\0\0"s, "9\0\0\0\0\0"s, AreaTake::Destination},  // by value, not as texts
        {"100\0\0\0"s, "105\0\0\0"s, AreaTake::Source},
        {std::nullopt, "5\0\0\0\0\0"s, AreaTake::Destination},
        {"5\0\0\0\0\0"s, std::nullopt, AreaTake::Source},
        // Equal values, different texts: the smaller 6 bytes first, whichever side holds them.
        {"01\0\0\0\0"s, "1\0\0\0\0\0"s, AreaTake::Source},
        {"1\0\0\0\0\0"s, "01\0\0\0\0"s, AreaTake::Destination},
        {"NET\0\0\0"s, "LOCAL\0"s, AreaTake::Destination},
        {" 7\0\0\0\0"s, "7\0\0\0\0\0"s, AreaTake::Source},
        {"\xE9\0\0\0\0\0"s, "A\0\0\0\0\0"s, AreaTake::Destination},  // bytes compare unsigned
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.value_or("(none)") + " / " + c.destination.value_or("(none)"));
        // The views point into the strings held by c, which outlive the call. A view left unset
        // makes NextAreaTake pick the other side.
        std::optional<std::string_view> s, d;
        if (c.source) s = *c.source;
        if (c.destination) d = *c.destination;
        EXPECT_EQ(NextAreaTake(s, d), c.take);
    }
}

}  // namespace
}  // namespace velmora
