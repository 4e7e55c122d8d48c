// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One raw deflate stream inflated by whichever library suits it. libdeflate, a run of blocks
// at a time (BlockInflater), is about twice as fast as zlib on a big stream; zlib
// (DeflateScanner) is as fast on a small one and takes every stream, so it inflates what the
// block inflater does not take: the stream is then read again from its start, and of what
// zlib inflates only what the block inflater had not handed on reaches the sink, once the
// bytes handed on are found to be the same (their length and CRC-32). The sink sees every
// byte once, in order; the caller never learns which library inflated them.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "deflate/BlockInflater.h"
#include "deflate/DeflateJoint.h"

namespace velmora {

// Deflated streams from this size on (compressed) are inflated by libdeflate, a run of
// blocks at a time; smaller ones by zlib, which is as fast for them.
inline constexpr std::uint64_t kBlockInflateFrom = std::uint64_t{256} << 10;

enum class InflateOutcome {
    Done,     // the stream is whole and sound as deflate: see its length and CRC
    Damaged,  // it is not
    Refused,  // the sink refused bytes, or reading failed
};

struct Inflated {
    InflateOutcome outcome = InflateOutcome::Damaged;
    std::uint64_t size = 0;  // after Done: what the stream inflates to
    std::uint32_t crc = 0;
    JoinPoint join;  // after Done: where another stream can follow it
};

struct InflateStream {
    std::uint64_t compressed = 0;  // the stream's length: no more is read
    // Fills buffer with the next bytes of the stream: how many, 0 at its end, -1 on failure.
    std::function<std::int64_t(std::uint8_t* buffer, std::size_t size)> read;
    // Makes read give the stream again from its first byte; false when it cannot.
    std::function<bool()> rewind;
    // When given: told where the stream ends as soon as that is known, possibly on another
    // thread and before the last bytes are inflated.
    std::function<void(const JoinPoint&)> walked;
    // The compressed bytes the block inflater reads at a time (a block must fit in them).
    std::size_t blockInput = kInflateInput;
};

using InflateSink = std::function<bool(const std::uint8_t* bytes, std::size_t size)>;

Inflated Inflate(const InflateStream& stream, const InflateSink& sink);

}  // namespace velmora
