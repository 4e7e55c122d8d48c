// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a raw deflate stream is cut so that another can follow it in the same member, and
// the bytes that make the cut. A stream has its final block's "last" flag cleared and its
// end brought to a byte boundary by an empty stored block; the next stream, whole, follows.
// The streams we write end with an empty final stored block on a byte boundary: for them the
// cut is just before those five bytes and nothing needs to change.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

// An empty stored block that is not the last, when the stream is already on a byte boundary:
// its header bits (all zero) fill the byte, then the length 0 and its complement.
inline constexpr std::array<std::uint8_t, 4> kEmptyStoredLengths = {0x00, 0x00, 0xff, 0xff};
// How every stream we write ends: an empty stored block marked last, on a byte boundary.
inline constexpr std::array<std::uint8_t, 5> kClosingBlock = {0x01, 0x00, 0x00, 0xff, 0xff};
static_assert(kClosingBlock.size() == kEmptyStoredLengths.size() + 1);

// Where a stream's final block starts and where the stream ends, as a scan found them: all a
// join needs, kept so that the stream need not be followed again.
struct JoinPoint {
    std::uint64_t compressed = 0;  // the stream's length, to tell it is the one scanned
    std::uint64_t endByte = 0;
    std::uint64_t finalHeaderByte = 0;
    std::uint8_t finalHeaderBit = 1;
    std::uint8_t unusedBits = 0;

    // From whatever followed the stream to its end: a DeflateScanner, a DeflateBlockWalker or
    // a BlockInflater, which all tell the final block's place and the end alike.
    template <typename Follower>
    static JoinPoint Of(const Follower& follower, std::uint64_t compressed) {
        JoinPoint point;
        point.compressed = compressed;
        point.endByte = follower.endByte();
        point.finalHeaderByte = follower.finalHeaderByte();
        point.finalHeaderBit = follower.finalHeaderBit();
        point.unusedBits = static_cast<std::uint8_t>(follower.unusedBits());
        return point;
    }
    // True when the point can belong to a stream of that length.
    bool fits(std::uint64_t length) const;
    bool operator==(const JoinPoint&) const = default;
};

struct DeflateJoint {
    std::uint64_t keep = 0;                  // bytes of the stream taken
    std::optional<std::uint64_t> clearByte;  // where the final block's last flag is
    std::uint8_t clearBit = 0;
    std::uint8_t lastByteMask = 0xff;  // applied to the last byte taken (drops its padding)
    std::string tail;                  // what follows the bytes taken

    // The whole stream, unchanged (a member copied as it is).
    static DeflateJoint Whole(std::uint64_t size);
    // A stream that ends with kClosingBlock: cut before it.
    static DeflateJoint BeforeClosingBlock(std::uint64_t size);
    // Any stream, from where a scan found its final block and its end.
    static DeflateJoint FromPoint(const JoinPoint& point);

    std::uint64_t length() const { return keep + tail.size(); }
    // Applies the changes to bytes [offset, offset + size) of the stream as they are copied.
    void patch(std::uint64_t offset, std::uint8_t* bytes, std::size_t size) const;
};

// True when the last bytes of a stream are kClosingBlock.
bool EndsWithClosingBlock(const std::uint8_t* last, std::size_t size);

}  // namespace velmora
