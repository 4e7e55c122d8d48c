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

TEST(MailDate, ReadsEveryFormHostsWrite) {
    const DateCase cases[] = {
        {"05 Aug 96  12:00:00", "1996-08-05 12:00:00"},  // FidoNet
        {"05 Aug 26  12:00:00", "2026-08-05 12:00:00"},  // two digits: this year - 80 .. + 19
        {"05 Aug 46  12:00:00", "1946-08-05 12:00:00"},
        {"5-Aug-2026 07:05", "2026-08-05 07:05:00"},
        {"14 Dec 126 23:59:59", "2026-12-14 23:59:59"},  // three digits count from 1900
        {"Mon 05 Aug 96 13:00", "1996-08-05 13:00:00"},  // weekday first
        {"Tue  6 Aug 96 01:02", "1996-08-06 01:02:00"},
        {"mar 5 ago 26 10:00", "2026-08-05 10:00:00"},  // Italian weekday and month
        {"06 ago 96 10:00", "1996-08-06 10:00:00"},
        {"01 GEN 2000", "2000-01-01 00:00:00"},         // no time: midnight
        {"Aug 07 1996  08:15", "1996-08-07 08:15:00"},  // month first, as readers write
        {"Mar 05 2026  08:15", "2026-03-05 08:15:00"},  // March, not a weekday
        {"08-08-96 12:00", "1996-08-08 12:00:00"},      // month, day, year
        {"12/14/2026", "2026-12-14 00:00:00"},
        {"1996-08-06 09:30:00", "1996-08-06 09:30:00"},  // ISO
        {"2024-02-29T10:00", "2024-02-29 10:00:00"},
        {std::string("05 Aug 96\0garbage", 17), "1996-08-05 00:00:00"},  // ends at a zero byte
        {"sometime", ""},
        {"", ""},
        {"00 Jan 00", ""},
        {"31 Feb 96 12:00", ""},
        {"2023-02-29", ""},
        {"05 Foo 96 12:00", ""},
        {"05 Aug 96 25:00", ""},
        {"13-01-96", ""},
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
