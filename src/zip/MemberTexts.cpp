// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/MemberTexts.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "base/AreaFiles.h"
#include "base/FaultInjector.h"
#include "deflate/Crc32.h"
#include "deflate/Inflate.h"
#include "zip/ArchiveReader.h"

namespace velmora {

// A producer thread finds the member and fills pieces, while the consumer takes them through
// next(), which copy() and finish() share. Buffers circulate from spare_ to filling_, full_,
// current_ and back to spare_, so the producer waits when the consumer falls behind. mutex_ guards
// spare_, full_, status_, ended_ and stopping_; filling_, produced_ and handedCrc_ are the
// producer's, current_ and position_ the consumer's. Texts must be copied in rising order, and
// bytes are handed on before the whole member is checked, so finish() must succeed before they are
// relied on.
MemberTexts::MemberTexts(std::filesystem::path archive, std::string member, std::uint64_t size,
                         std::uint32_t crc, std::size_t inflateInput)
    : archive_(std::move(archive)),
      member_(std::move(member)),
      size_(size),
      crc_(crc),
      inflateInput_(inflateInput) {
    for (std::size_t i = 0; i < kMemberTextsPieces; ++i) {
        spare_.emplace_back(kMemberTextsPiece);
    }
    // Started last: produce() needs the spare pieces at once.
    producer_ = WorkerThread(Work::MemberTexts, [this] { produce(); });
}

MemberTexts::~MemberTexts() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Wakes a producer waiting for a spare piece; without this the join would never return.
    changed_.notify_all();
    producer_.join();
}

bool MemberTexts::put(const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        // A full piece is handed on only when more bytes come, or at the end. With 1,048,000 bytes
        // in the piece and 1,000 to put, 576 fill it, it is handed on, and the other 424 start a
        // spare one.
        if (filling_.size() == kMemberTextsPiece && !hand()) return false;
        // No capacity means no buffer is held: hand() has moved it away, or nothing was put yet.
        if (filling_.capacity() == 0) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !spare_.empty() || stopping_; });
            if (stopping_) return false;
            filling_ = std::move(spare_.back());
            spare_.pop_back();
            filling_.clear();
        }
        const std::size_t n = std::min(size, kMemberTextsPiece - filling_.size());
        filling_.insert(filling_.end(), bytes, bytes + n);
        handedCrc_ = Crc32(handedCrc_, bytes, n);
        bytes += n;
        size -= n;
        produced_ += n;
    }
    return true;
}

bool MemberTexts::hand() {
    if (filling_.empty()) return true;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return false;
        full_.push_back(Piece{std::move(filling_), 0});
    }
    filling_ = {};
    changed_.notify_all();
    return true;
}

void MemberTexts::produce() {
    const std::string where = member_ + " of " + archive_.string();
    const auto damaged = [&] { return Status::Fail("the member " + where + " is damaged"); };
    const auto end = [&](Status status) {
        // Whichever inflate gave them, the bytes handed on are the member's: its length and CRC.
        if (status && !stopped() && (produced_ != size_ || handedCrc_ != crc_)) {
            status = damaged();
        }
        // The last, partly filled piece must be queued before ended_ is set, or the consumer could
        // see the end without it. After a failure it is dropped.
        if (status) hand();
        std::lock_guard lock(mutex_);
        status_ = std::move(status);
        ended_ = true;
        changed_.notify_all();
    };
    ArchiveReader reader;
    if (!reader.open(archive_, BareName(member_))) {
        return end(Status::Changed("cannot open " + archive_.string()));
    }
    const ArchiveReader::Member* member = reader.findUnchanged(member_, size_, crc_);
    if (!member) {
        return end(
            Status::Changed(archive_.string() + " no longer holds the " + member_ + " it held"));
    }
    if (member->deflated) {
        MemberStream raw;
        InflateStream stream;
        stream.compressed = *member->compressed;
        // A negative result tells the inflater that the read failed, where 0 would look like the
        // end of the compressed bytes.
        stream.read = [&](std::uint8_t* buffer, std::size_t n) -> std::int64_t {
            if (FaultInjector::shouldFail(FaultPoint::Read)) return -1;
            const std::size_t got = raw.read(buffer, n);
            return raw.failed() ? -1 : static_cast<std::int64_t>(got);
        };
        // Opens the member again from its first compressed byte; the call below also serves as the
        // first opening.
        stream.rewind = [&] {
            raw = reader.openMember(*member, true);
            return !raw.failed();
        };
        stream.blockInput = inflateInput_;
        if (!stream.rewind()) return end(damaged());
        const Inflated inflated = Inflate(stream, [&](const std::uint8_t* bytes, std::size_t n) {
            // Refuses bytes beyond the recorded size before they reach the consumer.
            return produced_ + n <= size_ && put(bytes, n);
        });
        switch (inflated.outcome) {
            case InflateOutcome::Done:
                return end(inflated.size == size_ && inflated.crc == crc_ ? Status::Ok()
                                                                          : damaged());
            case InflateOutcome::Damaged:
                return end(damaged());
            case InflateOutcome::Refused:
                // A refusal has two causes: the consumer is being destroyed, which is no failure,
                // or the member is longer than recorded.
                return end(stopped() ? Status::Ok() : damaged());
        }
    }
    // Stored: the bytes as they are.
    MemberStream in = reader.openMember(*member);
    std::vector<std::uint8_t> bytes(kMemberTextsPiece);
    for (;;) {
        // Reading on past the declared length makes the archive check the CRC at the end.
        const std::size_t got = FaultInjector::shouldFail(FaultPoint::Read)
                                    ? (in = MemberStream(), 0)
                                    : in.read(bytes.data(), bytes.size());
        if (in.failed()) return end(damaged());
        if (got == 0) return end(produced_ == size_ ? Status::Ok() : damaged());
        if (produced_ + got > size_) return end(damaged());
        // put() gives up only when the consumer is stopping, so this is not damage.
        if (!put(bytes.data(), got)) return end(Status::Ok());
    }
}

bool MemberTexts::stopped() {
    std::lock_guard lock(mutex_);
    return stopping_;
}

const std::uint8_t* MemberTexts::next(std::size_t n, std::size_t& got) {
    got = 0;
    // The lock is taken only when the current piece is used up. Its buffer goes back to spare_
    // here, so a pointer returned earlier holds only until the following call.
    if (current_.used == current_.bytes.size()) {
        std::unique_lock lock(mutex_);
        if (!current_.bytes.empty()) spare_.push_back(std::move(current_.bytes));
        current_ = Piece{};
        changed_.notify_all();
        changed_.wait(lock, [this] { return !full_.empty() || ended_; });
        // Queued pieces are drained even after the producer has ended; nullptr comes only once
        // none is left, on success as on failure.
        if (full_.empty()) return nullptr;
        current_ = std::move(full_.front());
        full_.pop_front();
    }
    got = std::min(n, current_.bytes.size() - current_.used);
    const std::uint8_t* bytes = current_.bytes.data() + current_.used;
    current_.used += got;
    position_ += got;
    return bytes;
}

Status MemberTexts::copy(std::uint64_t offset, std::uint64_t length, OutputFile& out,
                         TransferBuffer&) {
    const auto failed = [this](const char* why) {
        std::lock_guard lock(mutex_);
        // Running out of bytes while the producer reports no error means the caller asked past the
        // member's end; otherwise the producer's own failure is the one to report.
        return status_ ? Status::Fail(std::string(why) + " in " + member_) : status_;
    };
    if (length == 0) return Status::Ok();
    if (offset < position_) return Status::Fail("a text behind one already read in " + member_);
    // Skipped bytes are still inflated, and counted by next(). From 0 to offset 2,500,000 this
    // takes two whole pieces and 402,848 bytes of a third.
    while (position_ < offset) {
        std::size_t got = 0;
        const auto skip = static_cast<std::size_t>(
            std::min<std::uint64_t>(offset - position_, kMemberTextsPiece));
        if (!next(skip, got)) return failed("a text beyond the end");
    }
    for (std::uint64_t left = length; left > 0;) {
        std::size_t got = 0;
        const std::uint8_t* bytes =
            next(static_cast<std::size_t>(std::min<std::uint64_t>(left, kMemberTextsPiece)), got);
        if (!bytes) return failed("a text beyond the end");
        if (Status written = out.write(bytes, got); !written) return written;
        left -= got;
    }
    return Status::Ok();
}

Status MemberTexts::failure() {
    std::lock_guard lock(mutex_);
    return status_;
}

Status MemberTexts::finish() {
    std::size_t got = 0;
    // Draining frees buffers, so the producer can reach the end and run its size and CRC checks;
    // status_ is final once next() gives nullptr.
    while (next(kMemberTextsPiece, got)) {
    }
    std::lock_guard lock(mutex_);
    return status_;
}

}  // namespace velmora
