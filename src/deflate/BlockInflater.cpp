// SPDX-License-Identifier: GPL-3.0-or-later
#include "deflate/BlockInflater.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/WorkerThread.h"

namespace velmora {
namespace {

// Two halves meet in deliver: walk reads compressed bytes into input_ and gathers blocks into
// chunks, and take turns each chunk into output that emit passes to the sink. By default deliver
// calls take directly; when the walk goes ahead, chunks cross a Handoff queue to inflateAhead on
// the caller's thread. Each half keeps to its own fields, so only the Handoff needs the mutex.
// Chunks must be taken in stream order, because each run is inflated against the window_ left by
// those before it.
constexpr unsigned kBitsPerByte = 8;
// How far back a distance may reach.
constexpr std::size_t kWindowSize = std::size_t{32} << 10;
// A stored block that is not the last, on a byte boundary: its header byte, then the length
// and its complement.
constexpr std::size_t kStoredHeader = 5;
static_assert(kWindowSize <= 0xffff, "the window fits one stored block");
// Room before a run's bits for the window's stored block.
constexpr std::size_t kRunPrefix = kStoredHeader + kWindowSize;

// Copies nbits bits from bit `from` of source (of size bytes) to the start of target, whose
// bits past nbits in its last byte are left zero.
void MoveBits(const std::uint8_t* source, std::size_t size, std::uint64_t from, std::uint64_t nbits,
              std::uint8_t* target) {
    // From bit 13, 10 bits: first is 1, shift 5 and bytes 2. Deflate fills bytes from the lowest
    // bit, so shifting right brings the first wanted bit to bit 0.
    const std::size_t first = from / kBitsPerByte;
    const unsigned shift = from % kBitsPerByte;
    const std::size_t bytes = (nbits + kBitsPerByte - 1) / kBitsPerByte;
    // A shift of 0 must not reach the word loop, where 64 - shift would shift by the full width,
    // which C++ leaves undefined.
    if (shift == 0) {
        std::memcpy(target, source + first, bytes);
    } else {
        std::size_t i = 0;
        // Eight bytes at a time while nine can be read.
        for (; i + sizeof(std::uint64_t) <= bytes && first + i + sizeof(std::uint64_t) < size;
             i += sizeof(std::uint64_t)) {
            std::uint64_t word = 0;
            std::memcpy(&word, source + first + i, sizeof word);
            word = word >> shift | std::uint64_t{source[first + i + sizeof(std::uint64_t)]}
                                       << (64 - shift);
            std::memcpy(target + i, &word, sizeof word);
        }
        for (; i < bytes; ++i) {
            const unsigned low = source[first + i] >> shift;
            const unsigned high = first + i + 1 < size
                                      ? unsigned{source[first + i + 1]} << (kBitsPerByte - shift)
                                      : 0;
            target[i] = static_cast<std::uint8_t>(low | high);
        }
    }
    if (const unsigned tail = nbits % kBitsPerByte; tail != 0) {
        target[bytes - 1] &= static_cast<std::uint8_t>((1u << tail) - 1);
    }
}

}  // namespace

BlockInflater::BlockInflater(std::size_t inputSize)
    : decompressor_(libdeflate_alloc_decompressor()), input_(inputSize) {}

BlockInflater::~BlockInflater() {
    if (decompressor_) libdeflate_free_decompressor(decompressor_);
}

// Both kinds of chunk end here, so the CRC, the length and window_ follow the output in stream
// order. Short outputs push the oldest bytes out: 30000 kept plus 10000 new makes 40000, and the
// first 7232 go.
bool BlockInflater::emit(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return true;
    crc_ = libdeflate_crc32(crc_, bytes, size);
    inflated_ += size;
    if (!(*sink_)(bytes, size)) {
        inflateFailed_ = Outcome::Refused;
        return false;
    }
    if (size >= kWindowSize) {
        window_.assign(bytes + size - kWindowSize, bytes + size);
    } else {
        window_.insert(window_.end(), bytes, bytes + size);
        if (window_.size() > kWindowSize) {
            window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(
                                                                 window_.size() - kWindowSize));
        }
    }
    return true;
}

bool BlockInflater::take(Chunk& chunk) {
    if (chunk.stored) return emit(chunk.bytes.data(), chunk.bytes.size());
    // The window as a stored block of its own right before the run's bits.
    const std::size_t window = window_.size();
    // The stored block ends just where the run's bits begin, so a shorter window starts later: 100
    // bytes make a prefix of 105 and a stream that begins at 32668 of 32773. An empty window, as
    // at the stream's start, needs no block.
    const std::size_t prefix = window == 0 ? 0 : kStoredHeader + window;
    std::uint8_t* stream = chunk.bytes.data() + kRunPrefix - prefix;
    if (window != 0) {
        // Length and complement go low byte first: a full window of 32768 is written as 00 80 ff
        // 7f.
        const auto length = static_cast<unsigned>(window);
        stream[0] = 0;  // not last, stored; the rest of the byte is padding
        stream[1] = static_cast<std::uint8_t>(length & 0xff);
        stream[2] = static_cast<std::uint8_t>(length >> kBitsPerByte);
        stream[3] = static_cast<std::uint8_t>(~length & 0xff);
        stream[4] = static_cast<std::uint8_t>((~length >> kBitsPerByte) & 0xff);
        std::memcpy(stream + kStoredHeader, window_.data(), window);
    }
    output_.resize(window + chunk.inflated);
    std::size_t produced = 0;
    const auto result = libdeflate_deflate_decompress(decompressor_, stream,
                                                      chunk.bytes.size() - kRunPrefix + prefix,
                                                      output_.data(), output_.size(), &produced);
    if (result != LIBDEFLATE_SUCCESS || produced != output_.size()) {
        inflateFailed_ = Outcome::Unusual;  // the walker saw a sound run: let zlib have its say
        return false;
    }
    return emit(output_.data() + window, chunk.inflated);
}

// The vector may still hold an earlier chunk's bytes, kept for its capacity; callers resize or
// assign it.
std::vector<std::uint8_t> BlockInflater::buffer() {
    std::vector<std::uint8_t> bytes;
    if (!handoff_) {
        bytes.swap(spare_);
    } else {
        const std::lock_guard lock(handoff_->mutex);
        if (!handoff_->spare.empty()) {
            bytes = std::move(handoff_->spare.back());
            handoff_->spare.pop_back();
        }
    }
    return bytes;
}

// Without a handoff the chunk is inflated at once on the walking thread. With one it waits while
// kRunsAhead chunks are ready, which bounds the memory; stop also ends the wait, or a failed
// inflating would leave the walk asleep for good.
bool BlockInflater::deliver(Chunk& chunk) {
    if (!handoff_) {
        const bool taken = take(chunk);
        spare_ = std::move(chunk.bytes);
        return taken;
    }
    std::unique_lock lock(handoff_->mutex);
    handoff_->changed.wait(
        lock, [this] { return handoff_->stop || handoff_->ready.size() < kRunsAhead; });
    if (handoff_->stop) return false;
    handoff_->ready.push_back(std::move(chunk));
    lock.unlock();
    handoff_->changed.notify_all();
    return true;
}

bool BlockInflater::flushRun() {
    if (!pending_) return true;
    pending_ = false;
    if (discard_) return true;
    const std::uint64_t bits = runEnd_ - runStart_;
    Chunk chunk{buffer(), false, runLastHeader_ - runStart_, runInflated_};
    chunk.bytes.resize(kRunPrefix + (bits + kBitsPerByte - 1) / kBitsPerByte);
    std::uint8_t* body = chunk.bytes.data() + kRunPrefix;
    MoveBits(input_.data(), filled_, runStart_, bits, body);
    // Setting the last block's final bit makes libdeflate end there. A header 21 bits into the run
    // is in byte 2, mask 0x20.
    body[chunk.mark / kBitsPerByte] |= static_cast<std::uint8_t>(1u << (chunk.mark % kBitsPerByte));
    return deliver(chunk);
}

std::optional<BlockInflater::Outcome> BlockInflater::walk(const Read& read) {
    filled_ = 0;
    pending_ = false;
    walkFailed_.reset();
    std::uint64_t base = 0;  // the stream's byte at input_[0]
    std::uint64_t from = 0;  // where the next block starts, in bits from input_[0]
    std::uint64_t produced = 0;
    std::uint64_t finalHeader = 0;
    bool atEnd = false;
    // Returning false stops the walker. walkFailed_ is set only for a block over the limit; when a
    // hand-over fails it stays empty, and run then takes the reason from inflateFailed_.
    const DeflateBlockWalker::BlockFound found = [&](const DeflateBlockWalker::Block& block) {
        if (block.inflated > kInflateBlockLimit) {
            walkFailed_ = Outcome::Unusual;
            return false;
        }
        if (block.last) finalHeader = base * kBitsPerByte + block.headerBit;
        if (block.stored) {
            // The run before it has to go first: chunks are inflated in the order delivered, and
            // each leaves the window for the next.
            if (!flushRun()) return false;
            if (discard_) return true;
            // A stored block's data are its last bytes, after a header of varying padding, so they
            // are counted back from its end.
            const std::size_t end = block.endBit / kBitsPerByte;
            Chunk chunk{buffer(), true, 0, block.inflated};
            chunk.bytes.assign(input_.data() + end - block.inflated, input_.data() + end);
            return deliver(chunk);
        }
        if (!pending_) {
            pending_ = true;
            runStart_ = block.headerBit;
            runInflated_ = 0;
        }
        runLastHeader_ = block.headerBit;
        runEnd_ = block.endBit;
        runInflated_ += block.inflated;
        // A run of 900 KiB joined by a block of 200 KiB is flushed at 1100 KiB; since each block
        // is held to kInflateBlockLimit, a run stays under 9 MiB.
        return runInflated_ < kInflateChunk || flushRun();
    };
    for (;;) {
        while (!atEnd && filled_ < input_.size()) {
            const std::int64_t got = read(input_.data() + filled_, input_.size() - filled_);
            if (got < 0) return Outcome::Refused;
            if (got == 0) atEnd = true;
            filled_ += static_cast<std::size_t>(got);
        }
        std::uint64_t at = 0;
        switch (walker_.walkFrom(input_.data(), filled_, from, atEnd, produced, at, found)) {
            case DeflateBlockWalker::Walked::Final: {
                // Bit 8013 of the stream is byte 1001, mask 0x20. An end at bit 8013 gives
                // endByte_ 1002 and 3 unused bits.
                finalHeaderByte_ = finalHeader / kBitsPerByte;
                finalHeaderBit_ = static_cast<std::uint8_t>(1u << (finalHeader % kBitsPerByte));
                const std::uint64_t end = base * kBitsPerByte + at;
                endByte_ = (end + kBitsPerByte - 1) / kBitsPerByte;
                unusedBits_ = static_cast<unsigned>(endByte_ * kBitsPerByte - end);
                if (walked_) walked_();
                if (!flushRun()) return std::nullopt;
                return Outcome::Done;
            }
            case DeflateBlockWalker::Walked::Damaged:
                return Outcome::Damaged;
            case DeflateBlockWalker::Walked::Stopped:
                return walkFailed_;
            case DeflateBlockWalker::Walked::NeedMore:
                break;
        }
        // The pending run's positions count from input_[0], so it must be handed over before the
        // bytes are moved.
        if (!flushRun()) return std::nullopt;
        // Whole bytes walked past are dropped: with at 8013, keep is 1001 and the next walk starts
        // at bit 5.
        const std::size_t keep = at / kBitsPerByte;
        // A block that does not fit in the buffer, or the end of the data before the end of
        // the stream (which the walker calls damage only with atEnd).
        if (keep == 0 || atEnd) return Outcome::Unusual;
        std::memmove(input_.data(), input_.data() + keep, filled_ - keep);
        filled_ -= keep;
        base += keep;
        from = at - std::uint64_t{keep} * kBitsPerByte;
    }
}

BlockInflater::Outcome BlockInflater::walkOnly(const Read& read) {
    inflated_ = 0;
    crc_ = 0;
    handoff_ = nullptr;
    discard_ = true;
    const auto walked = walk(read);
    discard_ = false;
    return walked.value_or(Outcome::Unusual);
}

BlockInflater::Outcome BlockInflater::run(const Read& read, const Sink& sink, bool ahead) {
    if (!decompressor_ || input_.empty()) return Outcome::Unusual;
    sink_ = &sink;
    window_.clear();
    inflated_ = 0;
    crc_ = 0;
    inflateFailed_ = Outcome::Unusual;
    if (!ahead) {
        handoff_ = nullptr;
        return walk(read).value_or(inflateFailed_);
    }

    Handoff handoff;
    handoff_ = &handoff;
    WorkerThread walking(Work::WalkAhead, [this, &read, &handoff] {
        std::optional<Outcome> outcome;
        try {
            outcome = walk(read);
        } catch (...) {
            outcome = Outcome::Refused;  // out of memory: nothing more is read
        }
        {
            // Set even when the walk threw, or inflateAhead would wait for good.
            const std::lock_guard lock(handoff.mutex);
            handoff.finished = true;
            handoff.outcome = outcome;
        }
        handoff.changed.notify_all();
    });
    // Whatever ends the inflating, the walk is stopped and waited for before run returns.
    const auto stopWalk = [&] {
        {
            const std::lock_guard lock(handoff.mutex);
            handoff.stop = true;
        }
        handoff.changed.notify_all();
        // The walk reads handoff_ and the local handoff, so the pointer is cleared only once its
        // thread has ended.
        walking.join();
        handoff_ = nullptr;
    };
    bool inflating = true;
    try {
        inflating = inflateAhead(handoff);
    } catch (...) {
        stopWalk();
        throw;
    }
    stopWalk();
    // The inflating's failure comes first: the walk may have ended merely because it was told to
    // stop.
    if (!inflating) return inflateFailed_;
    return handoff.outcome.value_or(inflateFailed_);
}

bool BlockInflater::inflateAhead(Handoff& handoff) {
    for (;;) {
        std::unique_lock lock(handoff.mutex);
        // A finished walk may leave chunks queued, so the end is an empty queue, not finished
        // alone.
        handoff.changed.wait(lock, [&] { return handoff.finished || !handoff.ready.empty(); });
        if (handoff.ready.empty()) return true;
        Chunk chunk = std::move(handoff.ready.front());
        handoff.ready.pop_front();
        lock.unlock();
        // Tells the walk of the free place before the slow work, so it can fill it while this
        // chunk is inflated.
        handoff.changed.notify_all();
        if (!take(chunk)) return false;
        lock.lock();
        handoff.spare.push_back(std::move(chunk.bytes));
    }
}

}  // namespace velmora
