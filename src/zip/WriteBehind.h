// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes what one thread produces to an output file on a thread of its own, so that a member
// being unpacked is inflated on one core while its bytes go to disk on another. Bytes are
// gathered into buffers of kWriteBehindBuffer bytes and each full buffer is handed over whole,
// so that the two threads meet once per buffer rather than once per piece inflated (a piece
// ends at every deflate block, some tens of KiB). At most kWriteBehindBuffers buffers wait to
// be written; producing waits when they are all full. The buffers are kept small enough to
// stay in the processor's cache: 1 MiB ones made the merge of the benchmark 0.3 s slower.
// The output file is used only by the writing thread until finish() returns.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "base/OutputFile.h"
#include "base/WorkerThread.h"

namespace velmora {

inline constexpr std::size_t kWriteBehindBuffer = std::size_t{256} << 10;
inline constexpr std::size_t kWriteBehindBuffers = 4;

class WriteBehind {
public:
    explicit WriteBehind(OutputFile& out);
    ~WriteBehind();  // finishes
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // Hands bytes over to be written; false once a write has failed (nothing more is taken).
    bool put(const std::uint8_t* bytes, std::size_t size);
    // Writes what is still gathered and waits until everything handed over is written; false
    // when a write failed.
    bool finish();

private:
    bool handOver();  // the gathered buffer, to the writing thread
    void run();

    OutputFile& out_;
    std::vector<std::uint8_t> filling_;  // the producer's own, not guarded
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<std::uint8_t>> queued_;
    std::vector<std::vector<std::uint8_t>> spare_;
    bool closing_ = false;
    std::atomic<bool> failed_ = false;  // set by the writing thread, under mutex_
    bool finished_ = false;
    WorkerThread writer_;
};

}  // namespace velmora
