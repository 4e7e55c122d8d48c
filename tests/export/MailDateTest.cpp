// SPDX-License-Identifier: GPL-3.0-or-later
// The .fti's date in the forms hosts write it, as mail's Date and an mbox "From " line.

#include <gtest/gtest.h>

#include <string>

#include "export/MailDate.h"

namespace velmora {
namespace {

struct DateCase {
    std::string field;
    std::string iso;  // empty: no date
};

// The forms are packet/MessageDate's (its own tests hold them all); here, that the time of day
// comes through and that what is no date gives none.
TEST(MailDate, TakesTheDateAndItsTime) {
    const DateCase cases[] = {
        {"05 Aug 96  12:00:00", "1996-08-05 12:00:00"},  // FidoNet
        {"Mon 05 Aug 96 13:00", "1996-08-05 13:00:00"},  // weekday first
        {"06 ago 96 10:00", "1996-08-06 10:00:00"},      // Italian
        {"1996-08-06 09:30:00", "1996-08-06 09:30:00"},  // ISO
        {"08-08-96 12:00", "1996-08-08 12:00:00"},       // month first, digits
        {"07.08.96 08:15", "1996-08-07 08:15:00"},       // day first, points
        {"01 GEN 2000", "2000-01-01 00:00:00"},          // no time: midnight
        {"05 Aug 26  12:00:00", "2026-08-05 12:00:00"},  // two digits: counted from this year
        {"sometime", ""},
        {"", ""},
        {"00 Jan 00", ""},
        {"31 Feb 96 12:00", ""},
    };
    for (const auto& c : cases) {
        const auto date = ReadMessageDate(c.field, 2026);
        EXPECT_EQ(date ? IsoDate(*date) : std::string(), c.iso) << c.field;
    }
}

TEST(MailDate, WritesRfc5322AndMboxForms) {
    const MailDateTime date{1996, 8, 5, 12, 0, 7};
    EXPECT_EQ(Rfc5322Date(date), "Mon, 05 Aug 1996 12:00:07 -0000");
    EXPECT_EQ(MboxLineDate(date), "Mon Aug  5 12:00:07 1996");
    EXPECT_EQ(Rfc5322Date({2026, 12, 14, 23, 59, 59}), "Mon, 14 Dec 2026 23:59:59 -0000");
    EXPECT_LT(date, (MailDateTime{1996, 8, 5, 12, 0, 8}));
}

}  // namespace
}  // namespace velmora
