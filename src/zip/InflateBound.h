// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the members taken from one archive may be unpacked at all: none declaring more
// than any packet member, and all together no more than kInflateAllowance plus
// kMaxInflateRatio times what they take in the archive. The sizes come from the archive's
// central directory, written by whoever made it: every sum and product is checked, and what
// the members take is never more than the archive's own length.

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/Status.h"

namespace velmora {

// Members declaring more than this are refused (a packet never comes near it).
inline constexpr std::uint64_t kMaxMemberSize = std::uint64_t{2} << 30;
static_assert(kMaxMemberSize == 2147483648u);
// What the members taken from one archive may unpack to: the allowance whatever the archive,
// and beyond it kMaxInflateRatio times what they take in the archive. Mail texts deflate to
// about a third, indexes to a tenth or so; only crafted data comes near a hundredth.
inline constexpr std::uint64_t kInflateAllowance = std::uint64_t{16} << 20;
inline constexpr std::uint64_t kMaxInflateRatio = 100;
static_assert(kInflateAllowance == 16777216u && kMaxInflateRatio >= 20);

class InflateBound {
public:
    // archiveBytes: the archive's length; nullopt when it cannot be known.
    explicit InflateBound(std::optional<std::uint64_t> archiveBytes);

    // Counts a member declaring size bytes unpacked and, when known, compressed bytes in the
    // archive. A Bound failure when the member alone declares more than kMaxMemberSize.
    Status add(std::string_view name, std::uint64_t size, std::optional<std::uint64_t> compressed);

    // What the members counted declare unpacked, all together.
    std::uint64_t total() const { return total_; }
    // A Bound failure when the members counted would unpack to more than allowed.
    Status check() const;

private:
    std::optional<std::uint64_t> archiveBytes_;
    std::uint64_t total_ = 0;
    std::uint64_t compressed_ = 0;
};

}  // namespace velmora
