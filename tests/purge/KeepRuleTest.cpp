// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "purge/KeepRule.h"

namespace velmora {
namespace {

using std::chrono::year;

constexpr auto kToday = year{1996} / 8 / 15;
constexpr const char* kOld = "05 Jul 96  12:00:00";    // 41 days
constexpr const char* kYoung = "14 Aug 96  12:00:00";  // 1 day

XtiRecord Pair(std::uint8_t flags, std::uint8_t marks) {
    XtiRecord record;
    record.bytes() = {flags, marks};
    return record;
}

TEST(KeepRule, WithoutOptionsTheAgeAloneDecides) {
    for (const auto marks : {Pair(0, 0), Pair(0xff, 0xff), Pair(0x01, 0x07)}) {
        EXPECT_FALSE(JudgeMessage(kOld, 30, kToday, marks).keep);
        const auto young = JudgeMessage(kYoung, 30, kToday, marks);
        EXPECT_TRUE(young.keep);
        EXPECT_EQ(young.reason, KeepReason::Age);
    }
}

TEST(KeepRule, EachFlagAndMarkAloneAndTogether) {
    struct Case {
        std::uint8_t flags, marks;
        KeepReason marked, unread, both;  // the verdict of an old message under each option
    };
    using R = KeepReason;
    const Case cases[] = {
        // No pair at all reads as two zero bytes: unread, unmarked.
        {0x00, 0x00, R::Dropped, R::Unread, R::Unread},
        {0x01, 0x00, R::Dropped, R::Dropped, R::Dropped},  // read
        {0x02, 0x00, R::Dropped, R::Unread, R::Unread},    // replied, yet unread
        {0x04, 0x00, R::Dropped, R::Unread, R::Unread},    // personal
        {0x08, 0x00, R::Dropped, R::Unread, R::Unread},    // tagged
        {0x10, 0x00, R::Dropped, R::Unread, R::Unread},    // saved
        {0x20, 0x00, R::Dropped, R::Unread, R::Unread},    // printed
        {0x3e, 0x00, R::Dropped, R::Unread, R::Unread},    // every flag but read
        {0xff, 0x00, R::Dropped, R::Dropped, R::Dropped},  // every flag
        {0x01, 0x01, R::Marked, R::Dropped, R::Marked},    // marked for saving
        {0x01, 0x02, R::Marked, R::Dropped, R::Marked},    // for replying
        {0x01, 0x04, R::Marked, R::Dropped, R::Marked},    // for printing
        {0x01, 0x08, R::Dropped, R::Dropped, R::Dropped},  // for deletion: not a keeping mark
        {0x01, 0xf0, R::Dropped, R::Dropped, R::Dropped},  // bits the format leaves unused
        {0x01, 0x0f, R::Marked, R::Dropped, R::Marked},
        {0x00, 0x01, R::Marked, R::Unread, R::Marked},  // both reasons: the mark is told
        {0x00, 0x08, R::Dropped, R::Unread, R::Unread},
    };
    for (const auto& c : cases) {
        const auto pair = Pair(c.flags, c.marks);
        const std::string what = std::to_string(c.flags) + "/" + std::to_string(c.marks);
        const KeepOptions marked{true, false};
        const KeepOptions unread{false, true};
        const KeepOptions both{true, true};
        EXPECT_EQ(JudgeMessage(kOld, 30, kToday, pair, marked).reason, c.marked) << what;
        EXPECT_EQ(JudgeMessage(kOld, 30, kToday, pair, unread).reason, c.unread) << what;
        EXPECT_EQ(JudgeMessage(kOld, 30, kToday, pair, both).reason, c.both) << what;
        EXPECT_EQ(JudgeMessage(kOld, 30, kToday, pair, both).keep, c.both != R::Dropped) << what;
        // Young mail stays for its age, whatever the pair says.
        EXPECT_EQ(JudgeMessage(kYoung, 30, kToday, pair, both).reason, R::Age) << what;
    }
}

}  // namespace
}  // namespace velmora
