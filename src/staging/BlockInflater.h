// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Inflates a raw deflate stream with libdeflate, which is about twice as fast as zlib but
// takes a stream only whole and into one buffer. A DeflateBlockWalker finds the blocks as the
// stream is read; runs of whole blocks (about kInflateChunk bytes of output) are given to
// libdeflate one at a time as a stream of their own: a stored block holding the 32 KiB that
// came before (what their distances may reach back to), then their bits moved to a byte
// boundary, the last of them marked final. Stored blocks are copied as they are. Memory stays
// bounded whatever the stream's length.
//
// It learns what a DeflateScanner learns: where the final block starts, where the stream
// ends, its length and CRC-32. Whatever it cannot take (a block too big for its buffers,
// libdeflate disagreeing with the walker) it leaves to the caller, who inflates with zlib.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "archive/DeflateBlockWalker.h"

struct libdeflate_decompressor;

namespace velmora {

// Output bytes given to libdeflate at a time, about.
inline constexpr std::size_t kInflateChunk = std::size_t{1} << 20;
// Compressed bytes read at a time; a block must lie whole within them.
inline constexpr std::size_t kInflateInput = std::size_t{4} << 20;
// One block may inflate to no more than this (zlib's own blocks stay near 4 MiB at most).
inline constexpr std::size_t kInflateBlockLimit = std::size_t{8} << 20;
static_assert(kInflateChunk <= kInflateBlockLimit);

class BlockInflater {
public:
    enum class Outcome {
        Done,     // inflated whole: see the figures below
        Damaged,  // the stream is not sound
        Refused,  // the sink refused bytes, or reading failed
        Unusual,  // beyond what this inflater takes: inflate it another way
    };
    // Fills buffer with the next compressed bytes: how many, 0 at the end, -1 on failure.
    using Read = std::function<std::int64_t(std::uint8_t* buffer, std::size_t size)>;
    using Sink = std::function<bool(const std::uint8_t* bytes, std::size_t size)>;

    explicit BlockInflater(std::size_t inputSize = kInflateInput);
    ~BlockInflater();
    BlockInflater(const BlockInflater&) = delete;
    BlockInflater& operator=(const BlockInflater&) = delete;

    Outcome run(const Read& read, const Sink& sink);

    // After Done, as DeflateScanner gives them.
    std::uint64_t finalHeaderByte() const { return finalHeaderByte_; }
    std::uint8_t finalHeaderBit() const { return finalHeaderBit_; }
    std::uint64_t endByte() const { return endByte_; }
    unsigned unusedBits() const { return unusedBits_; }
    std::uint64_t inflatedSize() const { return inflated_; }
    std::uint32_t crc() const { return crc_; }

private:
    // Hands over bytes inflated; false when the sink refused them.
    bool emit(const std::uint8_t* bytes, std::size_t size);
    // Inflates the pending run of blocks; false when libdeflate or the sink failed (failed_
    // says which).
    bool flushRun();

    DeflateBlockWalker walker_;
    libdeflate_decompressor* decompressor_ = nullptr;
    const Sink* sink_ = nullptr;
    std::vector<std::uint8_t> input_;  // compressed bytes read, input_[0] at inputBase_
    std::size_t filled_ = 0;
    std::vector<std::uint8_t> window_;  // the last bytes inflated, at most 32 KiB
    std::vector<std::uint8_t> stream_;  // what libdeflate is given
    std::vector<std::uint8_t> output_;  // what it gives back
    // The pending run of blocks, in bits from input_[0].
    bool pending_ = false;
    std::uint64_t runStart_ = 0;
    std::uint64_t runLastHeader_ = 0;
    std::uint64_t runEnd_ = 0;
    std::uint64_t runInflated_ = 0;
    Outcome failed_ = Outcome::Unusual;

    std::uint64_t finalHeaderByte_ = 0;
    std::uint8_t finalHeaderBit_ = 1;
    std::uint64_t endByte_ = 0;
    unsigned unusedBits_ = 0;
    std::uint64_t inflated_ = 0;
    std::uint32_t crc_ = 0;
};

}  // namespace velmora
