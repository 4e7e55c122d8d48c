// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Follows a raw deflate stream block by block without keeping what it inflates, to learn
// where its final block starts and where it ends, and what it holds (length and CRC-32).
// That is what it takes to let another stream follow it: clear the final block's "last"
// bit, close the stream with an empty stored block (which ends on a byte boundary), and
// let the next stream start there. See DeflateJoint.

#include <zlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace velmora {

class DeflateScanner {
public:
    // checksum: whether crc() is kept (it costs a pass over everything inflated).
    explicit DeflateScanner(bool checksum = true);
    ~DeflateScanner();
    DeflateScanner(const DeflateScanner&) = delete;
    DeflateScanner& operator=(const DeflateScanner&) = delete;

    // Takes what is inflated, in order; false stops the scan as damaged.
    using Sink = std::function<bool(const std::uint8_t* bytes, std::size_t size)>;

    // Feeds the next bytes of the stream. False once the stream is found damaged (or the sink
    // refused); bytes after the end of the final block are ignored. The inflated bytes go to
    // sink when one is given, else nowhere.
    bool feed(const std::uint8_t* data, std::size_t size, const Sink& sink = {});

    bool damaged() const { return damaged_; }
    // True once the final block has been read to its end.
    bool finished() const { return finished_; }

    // Where the final block's header starts: the byte, and the bit of its "last" flag.
    std::uint64_t finalHeaderByte() const { return finalHeaderByte_; }
    std::uint8_t finalHeaderBit() const { return finalHeaderBit_; }
    // Bytes the stream takes, the last of them only in part: its highest unusedBits() bits
    // are padding.
    std::uint64_t endByte() const { return endByte_; }
    unsigned unusedBits() const { return unusedBits_; }

    std::uint64_t inflatedSize() const { return inflatedSize_; }
    std::uint32_t crc() const { return crc_; }

private:
    z_stream stream_{};
    bool checksum_ = true;
    bool ready_ = false;
    bool damaged_ = false;
    bool finished_ = false;
    std::uint64_t finalHeaderByte_ = 0;
    std::uint8_t finalHeaderBit_ = 1;
    std::uint64_t endByte_ = 0;
    unsigned unusedBits_ = 0;
    std::uint64_t inflatedSize_ = 0;
    std::uint32_t crc_ = 0;
    std::array<std::uint8_t, 256 * 1024> window_;  // what is inflated, handed to the sink
};

}  // namespace velmora
