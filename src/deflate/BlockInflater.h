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
//
// Following the blocks costs about as much as inflating them. For a big stream the walk can
// go ahead on a thread of its own, a few runs in front of the inflating: the stream is then
// read on that thread, while the sink is still called on the caller's.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "deflate/DeflateBlockWalker.h"

struct libdeflate_decompressor;

namespace velmora {

// Output bytes given to libdeflate at a time, about.
inline constexpr std::size_t kInflateChunk = std::size_t{1} << 20;
// Compressed bytes read at a time; a block must lie whole within them.
inline constexpr std::size_t kInflateInput = std::size_t{4} << 20;
// One block may inflate to no more than this (zlib's own blocks stay near 4 MiB at most).
inline constexpr std::size_t kInflateBlockLimit = std::size_t{8} << 20;
static_assert(kInflateChunk <= kInflateBlockLimit);
// Streams of this many compressed bytes or more are worth a thread for the walk.
inline constexpr std::uint64_t kWalkAheadFrom = std::uint64_t{1} << 20;
// Runs the walk may have ready ahead of the inflating.
inline constexpr std::size_t kRunsAhead = 3;
static_assert(kRunsAhead >= 1);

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

    // ahead: the blocks are followed on a thread of their own (read is called there).
    Outcome run(const Read& read, const Sink& sink, bool ahead = false);
    // Only follows the blocks to the stream's end, inflating nothing: Done tells where it
    // ends (not its length or CRC, which stay 0). Faster than run by the inflating.
    Outcome walkOnly(const Read& read);
    // Called as soon as the walk has reached the stream's end, on the walk's thread, before
    // the last blocks are inflated: the figures of where the stream ends are known from then.
    void setWalked(std::function<void()> walked) { walked_ = std::move(walked); }

    // After Done, as DeflateScanner gives them.
    std::uint64_t finalHeaderByte() const { return finalHeaderByte_; }
    std::uint8_t finalHeaderBit() const { return finalHeaderBit_; }
    std::uint64_t endByte() const { return endByte_; }
    unsigned unusedBits() const { return unusedBits_; }
    std::uint64_t inflatedSize() const { return inflated_; }
    std::uint32_t crc() const { return crc_; }

private:
    // What the walk hands to the inflating: a run of blocks, their bits moved to a byte
    // boundary behind room for the window's stored block, or a stored block's bytes.
    struct Chunk {
        std::vector<std::uint8_t> bytes;
        bool stored = false;
        std::uint64_t mark = 0;  // a run: its last block's header, in bits from its start
        std::uint64_t inflated = 0;
    };
    // Between the walk's thread and the inflating one.
    struct Handoff {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<Chunk> ready;
        std::vector<std::vector<std::uint8_t>> spare;  // buffers handed back
        bool stop = false;                             // the inflating has failed
        bool finished = false;
        std::optional<Outcome> outcome;
    };

    // The walk: reads the stream and hands over its chunks. Nothing when a hand-over failed
    // (the inflating's failure is the outcome).
    std::optional<Outcome> walk(const Read& read);
    // Hands the pending run of blocks over; false when that failed.
    bool flushRun();
    bool deliver(Chunk& chunk);
    std::vector<std::uint8_t> buffer();
    // The inflating: false when libdeflate or the sink failed (inflateFailed_ says which).
    bool take(Chunk& chunk);
    // Takes the chunks the walk hands over until it has finished; false as take.
    bool inflateAhead(Handoff& handoff);
    // Hands over bytes inflated; false when the sink refused them.
    bool emit(const std::uint8_t* bytes, std::size_t size);

    DeflateBlockWalker walker_;
    libdeflate_decompressor* decompressor_ = nullptr;
    const Sink* sink_ = nullptr;
    Handoff* handoff_ = nullptr;  // while the walk goes ahead
    // The walk's.
    std::vector<std::uint8_t> input_;  // compressed bytes read and not yet walked past
    std::size_t filled_ = 0;
    // The pending run of blocks, in bits from input_[0].
    bool pending_ = false;
    std::uint64_t runStart_ = 0;
    std::uint64_t runLastHeader_ = 0;
    std::uint64_t runEnd_ = 0;
    std::uint64_t runInflated_ = 0;
    std::optional<Outcome> walkFailed_;
    std::vector<std::uint8_t> spare_;  // a chunk's buffer, kept when the walk does not go ahead
    std::function<void()> walked_;
    bool discard_ = false;  // walkOnly: the runs found are handed to nobody
    // The inflating's.
    std::vector<std::uint8_t> window_;  // the last bytes inflated, at most 32 KiB
    std::vector<std::uint8_t> output_;  // what libdeflate gives back
    Outcome inflateFailed_ = Outcome::Unusual;

    std::uint64_t finalHeaderByte_ = 0;
    std::uint8_t finalHeaderBit_ = 1;
    std::uint64_t endByte_ = 0;
    unsigned unusedBits_ = 0;
    std::uint64_t inflated_ = 0;
    std::uint32_t crc_ = 0;
};

}  // namespace velmora
