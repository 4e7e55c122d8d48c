// SPDX-License-Identifier: GPL-3.0-or-later
#include "deflate/DeflateJoint.h"

#include <algorithm>

namespace velmora {
namespace {

// A stored block's header is three bits; with fewer free bits left in the last byte it
// takes one byte more.
constexpr unsigned kBlockHeaderBits = 3;
constexpr unsigned kBitsPerByte = 8;

}  // namespace

DeflateJoint DeflateJoint::Whole(std::uint64_t size) {
    DeflateJoint joint;
    joint.keep = size;
    return joint;
}

// Needs a stream that EndsWithClosingBlock has accepted: the subtraction is unsigned, so a size
// below five would wrap. A stream of 105 bytes keeps 100, with no tail, no bit to clear and the
// mask left at 0xff.
DeflateJoint DeflateJoint::BeforeClosingBlock(std::uint64_t size) {
    DeflateJoint joint;
    joint.keep = size - kClosingBlock.size();
    return joint;
}

bool JoinPoint::fits(std::uint64_t length) const {
    // A flag is one bit, so the value must be a power of two: 0x10 & 0x0f gives 0, while 0x18 &
    // 0x17 leaves 0x10 and is turned down.
    const unsigned bit = finalHeaderBit;
    return compressed == length && endByte > 0 && endByte <= length && finalHeaderByte < endByte &&
           bit != 0 && (bit & (bit - 1)) == 0 && unusedBits < kBitsPerByte;
}

DeflateJoint DeflateJoint::FromPoint(const JoinPoint& point) {
    DeflateJoint joint;
    joint.keep = point.endByte;
    joint.clearByte = point.finalHeaderByte;
    joint.clearBit = point.finalHeaderBit;
    const unsigned unused = point.unusedBits;
    // The padding becomes the stored block's header bits, which are all zero.
    if (unused != 0) {
        // With 3 unused bits this is (1 << 5) - 1 = 0x1f: the five used low bits stay and the
        // three high ones become zero.
        joint.lastByteMask = static_cast<std::uint8_t>((1u << (kBitsPerByte - unused)) - 1);
    }
    // With 2 unused bits the header's third bit spills into this extra byte, whose remaining zero
    // bits pad up to the length fields. With 3 or more the header ends inside the last byte kept.
    if (unused < kBlockHeaderBits) joint.tail.push_back('\0');
    joint.tail.append(kEmptyStoredLengths.begin(), kEmptyStoredLengths.end());
    return joint;
}

// The stream may arrive in pieces of any size, so each change is made only in the piece that holds
// its byte. Comparing with offset first keeps the unsigned difference from wrapping.
void DeflateJoint::patch(std::uint64_t offset, std::uint8_t* bytes, std::size_t size) const {
    const auto within = [&](std::uint64_t at) { return at >= offset && at - offset < size; };
    if (clearByte && within(*clearByte)) {
        bytes[*clearByte - offset] =
            static_cast<std::uint8_t>(bytes[*clearByte - offset] & ~clearBit);
    }
    // A keep of 0 has no last byte, and keep - 1 would wrap. When this is also the byte holding
    // the flag, both changes only clear bits and so combine.
    if (keep > 0 && within(keep - 1)) bytes[keep - 1 - offset] &= lastByteMask;
}

bool EndsWithClosingBlock(const std::uint8_t* last, std::size_t size) {
    return size >= kClosingBlock.size() && std::equal(kClosingBlock.begin(), kClosingBlock.end(),
                                                      last + size - kClosingBlock.size());
}

}  // namespace velmora
