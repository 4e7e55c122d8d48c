// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/InflateBound.h"

#include <algorithm>
#include <limits>
#include <string>


namespace velmora {
namespace {

constexpr std::uint64_t kNoEnd = std::numeric_limits<std::uint64_t>::max();

// a + b, or kNoEnd when that does not fit.
std::uint64_t SaturatedSum(std::uint64_t a, std::uint64_t b) {
    return a > kNoEnd - b ? kNoEnd : a + b;
}

}  // namespace

InflateBound::InflateBound(std::optional<std::uint64_t> archiveBytes)
    : archiveBytes_(archiveBytes) {}

Status InflateBound::add(std::string_view name, std::uint64_t size,
                         std::optional<std::uint64_t> compressed) {
    if (size > kMaxMemberSize) {
        return Status::Bound("member " + std::string(name) + " declares " + std::to_string(size) +
                             " bytes");
    }
    total_ = SaturatedSum(total_, size);
    if (compressed) compressed_ = SaturatedSum(compressed_, *compressed);
    return Status::Ok();
}

Status InflateBound::check() const {
    // Members cannot take more of the archive than it is long, whatever they declare.
    const std::uint64_t taken = archiveBytes_ ? std::min(compressed_, *archiveBytes_) : compressed_;
    const std::uint64_t allowed = taken > (kNoEnd - kInflateAllowance) / kMaxInflateRatio
                                      ? kNoEnd
                                      : kInflateAllowance + kMaxInflateRatio * taken;
    if (total_ > allowed) {
        return Status::Bound("members would unpack to " + std::to_string(total_) + " bytes from " +
                             std::to_string(taken) + " in the archive");
    }
    return Status::Ok();
}

}  // namespace velmora
