// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/InflateBound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "zip/ArchiveControl.h"

namespace velmora {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// The sizes of the central directory are the archive maker's word: no sum or product of them
// may wrap, and members cannot take more of the archive than the archive is long.
TEST(InflateBound, CraftedSizesCannotWrapOrBuyTheBound) {
    struct Member {
        std::uint64_t size;
        std::optional<std::uint64_t> compressed;
    };
    struct Case {
        const char* what;
        std::optional<std::uint64_t> archiveBytes;
        std::vector<Member> members;
        bool allowed;
    };
    const std::uint64_t wrapsTimesRatio = kMax / kMaxInflateRatio + 1;  // * ratio wraps to < ratio
    const std::vector<Case> cases = {
        {"within the allowance", 1000, {{kInflateAllowance, 10}}, true},
        {"a tenth of the archive", 2 * kMiB, {{kInflateAllowance + 10 * kMiB, kMiB}}, true},
        {"beyond the ratio", kMiB, {{kInflateAllowance + 200 * kMiB, kMiB}}, false},
        {"unknown compressed size", kMiB, {{kInflateAllowance + 1, std::nullopt}}, false},
        {"no archive length known", std::nullopt, {{kInflateAllowance + 10 * kMiB, kMiB}}, true},
        // A compressed size whose product with the ratio wraps to almost nothing.
        {"product wraps, honest length",
         2 * kMiB,
         {{kInflateAllowance + 10 * kMiB, wrapsTimesRatio}},
         true},
        // Two that wrap their sum to a small number.
        {"sum wraps, honest length",
         2 * kMiB,
         {{kInflateAllowance + 5 * kMiB, kMax - kMiB + 1}, {5 * kMiB, 2 * kMiB}},
         true},
        // A compressed size far beyond the archive buys nothing.
        {"declared beyond the archive", 64 * 1024, {{kMaxMemberSize, kMaxMemberSize}}, false},
        {"product wraps, bomb", 64 * 1024, {{kMaxMemberSize, wrapsTimesRatio}}, false},
        {"unknown length, no wrap", std::nullopt, {{kMaxMemberSize, wrapsTimesRatio}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InflateBound bound(c.archiveBytes);
        for (const auto& m : c.members)
            ASSERT_TRUE(bound.add("kestrove.dat", m.size, m.compressed));
        const Status checked = bound.check();
        EXPECT_EQ(static_cast<bool>(checked), c.allowed) << checked.detail();
        if (!checked) {
            EXPECT_EQ(checked.cause(), Status::Cause::Bound);
        }
    }
}

TEST(InflateBound, AMemberBeyondAnyPacketIsRefusedAlone) {
    InflateBound bound(kMax);
    EXPECT_TRUE(bound.add("kestrove.dat", kMaxMemberSize, kMaxMemberSize));
    const Status big = bound.add("kestrove.fti", kMaxMemberSize + 1, kMax);
    EXPECT_FALSE(big);
    EXPECT_EQ(big.cause(), Status::Cause::Bound);
    EXPECT_EQ(big.detail(), "member kestrove.fti declares 2147483649 bytes");
    EXPECT_FALSE(bound.add("huge", kMax, kMax));
    EXPECT_EQ(bound.total(), kMaxMemberSize);
}

}  // namespace
}  // namespace velmora
