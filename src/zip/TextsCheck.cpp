// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/TextsCheck.h"

#include <algorithm>
#include <functional>
#include <system_error>
#include <utility>
#include <vector>

#include "base/AreaFiles.h"
#include "base/UsableCores.h"
#include "deflate/BlockInflater.h"
#include "deflate/Inflate.h"
#include "zip/ArchiveReader.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

// With two cores the separate walk only slows the rest of the run (measured: 0.45 s against
// 0.43 s for a 200 MB merge); with four or more it brings the pack forward by a third.
constexpr unsigned kCoresForTheWalk = 4;

// Reads a member's raw stream.
std::function<std::int64_t(std::uint8_t*, std::size_t)> RawReader(MemberStream& raw) {
    return [&raw](std::uint8_t* buffer, std::size_t n) -> std::int64_t {
        const std::size_t got = raw.read(buffer, n);
        if (raw.failed()) return -1;
        return static_cast<std::int64_t>(got);
    };
}

}  // namespace

bool TextsCheck::startedOn(const FileState& archive) const {
    return state_ == archive;
}

bool TextsCheck::checks(const FileState& archive, const std::string& member, std::uint64_t size,
                        std::uint32_t crc) const {
    return startedOn(archive) && member_ == member && size_ == size && crc_ == crc;
}

TextsCheck::TextsCheck(fs::path archive, std::string member, std::uint64_t size, std::uint32_t crc,
                       std::optional<TextsVerdicts> verdicts)
    : archive_(std::move(archive)),
      member_(std::move(member)),
      size_(size),
      crc_(crc),
      state_(StateOf(archive_)),
      verdicts_(std::move(verdicts)),
      stamp_(verdicts_ ? TextsVerdicts::StampOf(archive_) : std::nullopt) {
    try {
        thread_ = WorkerThread(Work::TextsCheck, [this] { run(); });
    } catch (const std::system_error&) {
        run();  // no thread to be had: checked here and now, as before the run went on
        return;
    }
    // The walk alone is worth a core of its own only where one is free; it is only sooner.
    if (UsableCores() >= kCoresForTheWalk) {
        try {
            walker_ = WorkerThread(Work::TextsWalk, [this] { walk(); });
        } catch (const std::system_error&) {
        }
    }
}

TextsCheck::~TextsCheck() {
    thread_.join();
    walker_.join();
}

const ArchiveReader::Member* TextsCheck::open(ArchiveReader& reader, Status& failed) const {
    // Only the one member: the check need not hold an entry for each of the archive's others.
    if (Status opened = reader.open(archive_, BareName(member_)); !opened) {
        failed = Status::Changed(opened.detail());
        return nullptr;
    }
    const ArchiveReader::Member* member = reader.findUnchanged(member_, size_, crc_);
    if (!member || !member->deflated || !member->compressed) {
        failed =
            Status::Changed(archive_.string() + " no longer holds the " + member_ + " it held");
        return nullptr;
    }
    return member;
}

void TextsCheck::walk() {
    try {
        ArchiveReader reader;
        Status failed = Status::Ok();
        const ArchiveReader::Member* member = open(reader, failed);
        if (!member) return;  // the whole check tells why
        const std::uint64_t compressed = *member->compressed;
        MemberStream raw = reader.openMember(*member, true);
        std::uint64_t left = compressed;
        const auto read = RawReader(raw);
        auto walker = std::make_unique<BlockInflater>();
        const BlockInflater::Read limited = [&](std::uint8_t* buffer, std::size_t n) {
            const std::int64_t got = read(buffer, std::min<std::uint64_t>(n, left));
            if (got > 0) left -= static_cast<std::uint64_t>(got);
            return got;
        };
        if (walker->walkOnly(limited) == BlockInflater::Outcome::Done) {
            walked(JoinPoint::Of(*walker, compressed));
        }
    } catch (...) {
        // The whole check tells where the stream ends all the same.
    }
}

std::optional<JoinPoint> TextsCheck::joinPoint() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return walked_; });
    return join_;
}

Status TextsCheck::verdict() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return done_; });
    return verdict_;
}

void TextsCheck::walked(std::optional<JoinPoint> join) {
    {
        const std::lock_guard lock(mutex_);
        if (walked_) return;
        walked_ = true;
        join_ = join;
    }
    changed_.notify_all();
}

void TextsCheck::finish(Status verdict, std::optional<JoinPoint> join) {
    {
        const std::lock_guard lock(mutex_);
        // A join point already handed out that the whole check does not confirm: the texts
        // are not what was joined, and the archive must not be replaced.
        if (walked_ && verdict && !(join && join_ && *join == *join_)) {
            verdict = Status::Fail("the deflate stream of " + member_ + " could not be followed");
        }
        if (!walked_) join_ = verdict ? join : std::nullopt;
        walked_ = true;
        verdict_ = verdict;
    }
    changed_.notify_all();  // the join point is out
    // Recorded before the verdict is out, so that a run after this one's answer finds it.
    if (verdict && verdicts_ && stamp_) {
        verdicts_->recordSound(archive_, *stamp_, member_, size_, crc_);
    }
    {
        const std::lock_guard lock(mutex_);
        done_ = true;
    }
    changed_.notify_all();
}

void TextsCheck::run() {
    const auto damaged = [this] {
        return Status::Fail("the deflate stream of " + member_ + " in " + archive_.string() +
                            " is damaged");
    };
    try {
        ArchiveReader reader;
        Status failed = Status::Ok();
        const ArchiveReader::Member* member = open(reader, failed);
        if (!member) return finish(std::move(failed), std::nullopt);
        MemberStream raw;
        InflateStream stream;
        stream.compressed = *member->compressed;
        stream.read = RawReader(raw);
        stream.rewind = [&] {
            raw = reader.openMember(*member, true);
            return !raw.failed();
        };
        stream.walked = [this](const JoinPoint& join) { walked(join); };
        if (!stream.rewind()) return finish(damaged(), std::nullopt);
        const Inflated inflated =
            Inflate(stream, [](const std::uint8_t*, std::size_t) { return true; });
        if (inflated.outcome != InflateOutcome::Done) return finish(damaged(), std::nullopt);
        const bool sound = inflated.size == size_ && inflated.crc == crc_;
        finish(sound ? Status::Ok() : damaged(), inflated.join);
    } catch (...) {
        finish(Status::Fail("no memory left to check " + member_), std::nullopt);
    }
}

}  // namespace velmora
