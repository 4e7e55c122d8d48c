#pragma once
// Writes what one thread produces to an output file on a thread of its own, so that a member
// being unpacked is inflated on one core while its bytes go to disk on another. A few buffers
// of at most kWriteBehindBuffer bytes are in flight; producing waits when they are all full.
// The output file is used only by the writing thread until finish() returns.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "packet/OutputFile.h"

namespace velmora {

inline constexpr std::size_t kWriteBehindBuffers = 4;

class WriteBehind {
public:
    explicit WriteBehind(OutputFile& out);
    ~WriteBehind();  // finishes
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // Hands bytes over to be written; false once a write has failed (nothing more is taken).
    bool put(const std::uint8_t* bytes, std::size_t size);
    // Waits until everything handed over is written; false when a write failed.
    bool finish();

private:
    void run();

    OutputFile& out_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<std::uint8_t>> queued_;
    std::vector<std::vector<std::uint8_t>> spare_;
    bool closing_ = false;
    bool failed_ = false;
    std::thread writer_;
};

}  // namespace velmora
