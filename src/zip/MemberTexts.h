// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A member's bytes read straight from the archive, in order, without unpacking it to disk: a
// thread of its own inflates ahead into a few buffers while the caller copies the texts it
// wants and skips the others. Memory stays at those buffers whatever the member's length.
// The member is checked against the size and CRC it was taken with, and read to its end
// (which checks its CRC) by finish().

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "base/Status.h"
#include "base/TextSource.h"
#include "base/WorkerThread.h"
#include "deflate/BlockInflater.h"

namespace velmora {

// Bytes inflated ahead, in pieces of kMemberTextsPiece.
inline constexpr std::size_t kMemberTextsPiece = std::size_t{1} << 20;
inline constexpr std::size_t kMemberTextsPieces = 4;
static_assert(kMemberTextsPiece * kMemberTextsPieces <= std::size_t{8} << 20);

class MemberTexts final : public TextSource {
public:
    // member: its name as stored; size and crc: what it must still be (else a Changed failure).
    // inflateInput: the compressed bytes read at a time by the block inflater (a block must lie
    // within them).
    MemberTexts(std::filesystem::path archive, std::string member, std::uint64_t size,
                std::uint32_t crc, std::size_t inflateInput = kInflateInput);
    ~MemberTexts() override;
    MemberTexts(const MemberTexts&) = delete;
    MemberTexts& operator=(const MemberTexts&) = delete;

    std::uint64_t size() const override { return size_; }
    Status copy(std::uint64_t offset, std::uint64_t length, OutputFile& out,
                TransferBuffer& buffer) override;

    // Skips to the end: a failure when the member turned out damaged or was not what it was
    // taken for.
    Status finish();
    // What went wrong with the member so far, without reading on; Ok when nothing did.
    Status failure();

private:
    struct Piece {
        std::vector<std::uint8_t> bytes;
        std::size_t used = 0;  // of bytes, already handed on
    };

    void produce();
    // In the producing thread: bytes into the piece being filled, handed on once full; false
    // when the reader no longer wants them.
    bool put(const std::uint8_t* bytes, std::size_t size);
    bool hand();
    bool stopped();
    // The next bytes in order, at most n of them: nullptr (with status_ failed) when none.
    const std::uint8_t* next(std::size_t n, std::size_t& got);

    std::filesystem::path archive_;
    std::string member_;
    std::uint64_t size_;
    std::uint32_t crc_;
    std::size_t inflateInput_;
    std::uint64_t position_ = 0;  // bytes handed on or skipped

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Piece> full_;
    std::vector<std::vector<std::uint8_t>> spare_;
    bool ended_ = false;     // the producer is done: status_ tells how
    bool stopping_ = false;  // the consumer no longer wants bytes
    Status status_ = Status::Ok();
    Piece current_;
    std::vector<std::uint8_t> filling_;  // the producer's piece being filled
    std::uint64_t produced_ = 0;         // bytes put, by the producer
    std::uint32_t handedCrc_ = 0;        // their CRC
    WorkerThread producer_;
};

}  // namespace velmora
