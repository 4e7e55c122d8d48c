// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/MemberTexts.h"

#include <algorithm>
#include <utility>

#include "archive/ArchiveReader.h"
#include "base/AreaFiles.h"
#include "base/FaultInjector.h"

namespace velmora {

// Inflates one archive member on a thread of its own while the caller reads it from front to back.
// Filled pieces travel from produce() through full_ to next(), and emptied ones go back through
// spare_, so a fixed number of buffers serves a member of whatever size. mutex_ guards both
// queues, status_, ended_ and stopping_, while current_ and position_ are the caller's alone.
// copy() takes ranges in rising order, and finish() reads out the rest to learn how the whole
// member ended.
MemberTexts::MemberTexts(std::filesystem::path archive, std::string member, std::uint64_t size,
                         std::uint32_t crc)
    : archive_(std::move(archive)), member_(std::move(member)), size_(size), crc_(crc) {
    for (std::size_t i = 0; i < kMemberTextsPieces; ++i) {
        spare_.emplace_back(kMemberTextsPiece);
    }
    // Started last: the thread uses the members and the spare buffers set up above, which were
    // filled without the lock.
    producer_ = std::thread([this] { produce(); });
}

MemberTexts::~MemberTexts() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so that the producer cannot test its condition, miss the change and
        // then sleep through the notification, which would leave join() waiting.
        stopping_ = true;
    }
    changed_.notify_all();
    producer_.join();
}

void MemberTexts::produce() {
    const auto end = [this](Status status) {
        std::lock_guard lock(mutex_);
        // The status and ended_ change under one lock: whoever sees ended_ also sees the final
        // status.
        status_ = std::move(status);
        ended_ = true;
        changed_.notify_all();
    };
    const std::string where = member_ + " of " + archive_.string();
    ArchiveReader reader;
    if (!reader.open(archive_)) return end(Status::Changed("cannot open " + archive_.string()));
    const ArchiveReader::Member* member = reader.find(BareName(member_));
    // The lookup goes by bare name, so the full name, size and CRC are compared to be sure it is
    // still the same member.
    if (!member || member->name != member_ || member->size != size_ || member->crc != crc_) {
        return end(
            Status::Changed(archive_.string() + " no longer holds the " + member_ + " it held"));
    }
    MemberStream in = reader.openMember(*member);
    std::uint64_t total = 0;
    for (;;) {
        std::vector<std::uint8_t> bytes;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !spare_.empty() || stopping_; });
            if (stopping_) break;
            bytes = std::move(spare_.back());
            spare_.pop_back();
        }
        // A returned buffer may have been cut to the length of a short read, so it gets its full
        // size back.
        bytes.resize(kMemberTextsPiece);
        // Reading on past the declared length makes the archive check the CRC at the end.
        const std::size_t got = FaultInjector::shouldFail(FaultPoint::Read)
                                    ? (in = MemberStream(), 0)
                                    : in.read(bytes.data(), bytes.size());
        total += got;
        if (in.failed()) return end(Status::Fail("the member " + where + " is damaged"));
        if (got == 0) {
            return end(total == size_ ? Status::Ok()
                                      : Status::Fail("the member " + where + " is damaged"));
        }
        bytes.resize(got);
        {
            std::lock_guard lock(mutex_);
            full_.push_back(Piece{std::move(bytes), 0});
        }
        changed_.notify_all();
    }
    end(Status::Ok());
}

// Hands out up to n bytes in place, without copying; they stay valid until a later call gives the
// piece back. With 10 bytes left in the piece and n of 100, got is 10 and the next call fetches a
// new piece. Null means the stream ended, well or badly.
const std::uint8_t* MemberTexts::next(std::size_t n, std::size_t& got) {
    got = 0;
    if (current_.used == current_.bytes.size()) {
        std::unique_lock lock(mutex_);
        // Before the first piece current_ is empty and holds no buffer to give back.
        if (!current_.bytes.empty()) spare_.push_back(std::move(current_.bytes));
        current_ = Piece{};
        changed_.notify_all();
        changed_.wait(lock, [this] { return !full_.empty() || ended_; });
        // Tests the queue and not ended_, as pieces queued before the end must still be handed
        // out.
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
        // The producer's own failure tells more than the missing bytes do, so it goes first.
        return status_ ? Status::Fail(std::string(why) + " in " + member_) : status_;
    };
    if (length == 0) return Status::Ok();
    // The stream cannot go back. From position 100, a copy of 30 bytes at 150 skips 50 and ends at
    // 180; one at 170 is then refused.
    if (offset < position_) return Status::Fail("a text behind one already read in " + member_);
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

// Does not wait: a fault in a part not yet inflated does not show here.
Status MemberTexts::failure() {
    std::lock_guard lock(mutex_);
    return status_;
}

Status MemberTexts::finish() {
    std::size_t got = 0;
    // Emptying the pieces keeps the producer supplied with buffers, so it can reach the member's
    // end, where the size and CRC are settled.
    while (next(kMemberTextsPiece, got)) {
    }
    std::lock_guard lock(mutex_);
    return status_;
}

}  // namespace velmora
