// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/TextsCheck.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

#include "zip/ArchiveReader.h"
#include "deflate/BlockInflater.h"
#include "deflate/DeflateScanner.h"
#include "base/UsableCores.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

constexpr std::size_t kScanChunk = 64 * 1024;
// With two cores the separate walk only slows the rest of the run (measured: 0.45 s against
// 0.43 s for a 200 MB merge); with four or more it brings the pack forward by a third.
constexpr unsigned kCoresForTheWalk = 4;

// The checks of this process, newest last. A finished check costs a few bytes; they are
// forgotten once settled.
struct Registry {
    std::mutex mutex;
    std::vector<std::shared_ptr<TextsCheck>> checks;
};

Registry& Checks() {
    static Registry registry;
    return registry;
}

// Reads a member's raw stream, no further than its compressed length.
BlockInflater::Read RawReader(MemberStream& raw, std::uint64_t& left) {
    return [&raw, &left](std::uint8_t* buffer, std::size_t n) -> std::int64_t {
        const std::size_t got = raw.read(buffer, std::min<std::uint64_t>(n, left));
        if (raw.failed()) return -1;
        left -= got;
        return static_cast<std::int64_t>(got);
    };
}

}  // namespace

std::optional<TextsCheck::Identity> TextsCheck::IdentityOf(const fs::path& archive) {
    struct stat info {};
    if (::stat(archive.c_str(), &info) != 0) return std::nullopt;
    constexpr std::int64_t kNsPerSecond = 1000000000;
    return Identity{
        static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
        static_cast<std::uint64_t>(info.st_size),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * kNsPerSecond + info.st_mtim.tv_nsec};
}

void TextsCheck::Start(const fs::path& archive, std::string member, std::uint64_t size,
                       std::uint32_t crc) {
    auto check = std::make_shared<TextsCheck>(archive, std::move(member), size, crc);
    Registry& registry = Checks();
    const std::lock_guard lock(registry.mutex);
    registry.checks.push_back(std::move(check));
}

std::shared_ptr<TextsCheck> TextsCheck::Find(const fs::path& archive, const std::string& member,
                                             std::uint64_t size, std::uint32_t crc) {
    const auto identity = IdentityOf(archive);
    if (!identity) return nullptr;
    Registry& registry = Checks();
    const std::lock_guard lock(registry.mutex);
    for (auto it = registry.checks.rbegin(); it != registry.checks.rend(); ++it) {
        const TextsCheck& check = **it;
        if (check.identity_ == identity && check.member_ == member && check.size_ == size &&
            check.crc_ == crc) {
            return *it;
        }
    }
    return nullptr;
}

Status TextsCheck::Settle(const fs::path& archive) {
    const auto identity = IdentityOf(archive);
    std::vector<std::shared_ptr<TextsCheck>> settled;
    {
        Registry& registry = Checks();
        const std::lock_guard lock(registry.mutex);
        auto& checks = registry.checks;
        const auto of = [&](const std::shared_ptr<TextsCheck>& check) {
            return identity && check->identity_ == identity;
        };
        std::copy_if(checks.begin(), checks.end(), std::back_inserter(settled), of);
        checks.erase(std::remove_if(checks.begin(), checks.end(), of), checks.end());
    }
    Status first = Status::Ok();
    for (const auto& check : settled) {
        if (Status verdict = check->verdict(); !verdict && first) first = std::move(verdict);
    }
    return first;
}

void TextsCheck::Forget(const std::shared_ptr<TextsCheck>& check) {
    Registry& registry = Checks();
    const std::lock_guard lock(registry.mutex);
    auto& checks = registry.checks;
    checks.erase(std::remove(checks.begin(), checks.end(), check), checks.end());
}

TextsCheck::TextsCheck(fs::path archive, std::string member, std::uint64_t size, std::uint32_t crc)
    : archive_(std::move(archive)),
      member_(std::move(member)),
      size_(size),
      crc_(crc),
      identity_(IdentityOf(archive_)) {
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        run();  // no thread to be had: checked here and now, as before the run went on
        return;
    }
    // The walk alone is worth a core of its own only where one is free; it is only sooner.
    if (UsableCores() >= kCoresForTheWalk) {
        try {
            walker_ = std::thread([this] { walk(); });
        } catch (const std::system_error&) {
        }
    }
}

TextsCheck::~TextsCheck() {
    if (thread_.joinable()) thread_.join();
    if (walker_.joinable()) walker_.join();
}

const ArchiveReader::Member* TextsCheck::open(ArchiveReader& reader, Status& failed) const {
    if (Status opened = reader.open(archive_); !opened) {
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
        auto walker = std::make_unique<BlockInflater>();
        if (walker->walkOnly(RawReader(raw, left)) == BlockInflater::Outcome::Done) {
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
        done_ = true;
        verdict_ = std::move(verdict);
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
        const std::uint64_t compressed = *member->compressed;
        {
            MemberStream raw = reader.openMember(*member, true);
            std::uint64_t left = compressed;
            const BlockInflater::Read read = RawReader(raw, left);
            const BlockInflater::Sink sink = [](const std::uint8_t*, std::size_t) { return true; };
            auto inflater = std::make_unique<BlockInflater>();
            inflater->setWalked([&] { walked(JoinPoint::Of(*inflater, compressed)); });
            switch (inflater->run(read, sink, compressed >= kWalkAheadFrom)) {
                case BlockInflater::Outcome::Done: {
                    const bool sound = inflater->inflatedSize() == size_ && inflater->crc() == crc_;
                    return finish(sound ? Status::Ok() : damaged(),
                                  JoinPoint::Of(*inflater, compressed));
                }
                case BlockInflater::Outcome::Damaged:
                case BlockInflater::Outcome::Refused:
                    return finish(damaged(), std::nullopt);
                case BlockInflater::Outcome::Unusual:
                    break;
            }
        }
        // Beyond what the block inflater takes: zlib follows the stream from its start.
        MemberStream raw = reader.openMember(*member, true);
        auto scan = std::make_unique<DeflateScanner>();
        std::vector<std::uint8_t> chunk(kScanChunk);
        std::uint64_t left = compressed;
        while (left > 0 && !scan->finished() && !scan->damaged()) {
            const std::size_t got =
                raw.read(chunk.data(), std::min<std::uint64_t>(left, kScanChunk));
            if (raw.failed() || got == 0) break;
            scan->feed(chunk.data(), got);
            left -= got;
        }
        const bool sound = scan->finished() && !scan->damaged() && scan->inflatedSize() == size_ &&
                           scan->crc() == crc_;
        finish(sound ? Status::Ok() : damaged(), JoinPoint::Of(*scan, compressed));
    } catch (...) {
        finish(Status::Fail("no memory left to check " + member_), std::nullopt);
    }
}

}  // namespace velmora
