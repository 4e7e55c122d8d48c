// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The check of texts left in the archive, run behind the work that does not need it. A merge
// that leaves the destination's texts in the archive needs two things of them: where their
// stream can be joined, and that they are sound (their length and CRC). Inflating 200 MB to
// know takes about as long as all the rest before the pack, so the check runs on a thread of
// its own from the moment the texts are staged. The pack waits for the join point only where it
// must follow the stream to find it (a stream we wrote ends in a way that tells it), and the new
// archive takes the old one's place only once the check has found the texts sound.
//
// A check is found again by the member it checks (its name, length and CRC) in the very file
// it was started on: once that file is replaced, its checks are never found for the new one.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "zip/ArchiveReader.h"
#include "deflate/DeflateJoint.h"
#include "base/Status.h"

namespace velmora {

class TextsCheck {
public:
    // Starts checking the member stored as member (inflated size and CRC as the archive
    // declares them) of archive.
    static void Start(const std::filesystem::path& archive, std::string member, std::uint64_t size,
                      std::uint32_t crc);
    // The newest check of that member of the file now at archive; nothing when none was
    // started on this very file.
    static std::shared_ptr<TextsCheck> Find(const std::filesystem::path& archive,
                                            const std::string& member, std::uint64_t size,
                                            std::uint32_t crc);
    // Waits for every check of the file now at archive and forgets them: the first failure,
    // if any. For a run that ends without packing, and one whose pack failed.
    static Status Settle(const std::filesystem::path& archive);
    // Forgets a check whose archive was replaced.
    static void Forget(const std::shared_ptr<TextsCheck>& check);

    TextsCheck(std::filesystem::path archive, std::string member, std::uint64_t size,
               std::uint32_t crc);
    ~TextsCheck();  // waits for the check
    TextsCheck(const TextsCheck&) = delete;
    TextsCheck& operator=(const TextsCheck&) = delete;

    // Where the stream can be joined, once its end is found; nothing when it is not sound.
    // The texts may still turn out damaged after: verdict() tells.
    std::optional<JoinPoint> joinPoint();
    // Waits for the whole check: Ok, or why the texts cannot be taken (Input: damaged;
    // Changed: the archive no longer holds them).
    Status verdict();

private:
    // The file, as it was when the check started: a file put in its place later differs.
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::uint64_t size = 0;
        std::int64_t modifiedNs = 0;
        bool operator==(const Identity&) const = default;
    };
    static std::optional<Identity> IdentityOf(const std::filesystem::path& archive);

    // The archive opened, and the member checked in it while it is still the one meant;
    // nullptr when it is not (failed says why).
    const ArchiveReader::Member* open(ArchiveReader& reader, Status& failed) const;
    void run();
    // Follows the stream alone, without inflating it: the join point comes sooner than the
    // whole check's, which paces its walk to the inflating.
    void walk();
    void walked(std::optional<JoinPoint> join);
    void finish(Status verdict, std::optional<JoinPoint> join);

    const std::filesystem::path archive_;
    const std::string member_;
    const std::uint64_t size_;
    const std::uint32_t crc_;
    std::optional<Identity> identity_;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool walked_ = false;  // the join point is known, or known to be missing
    std::optional<JoinPoint> join_;
    bool done_ = false;
    Status verdict_ = Status::Ok();
    std::thread thread_;
    std::thread walker_;
};

}  // namespace velmora
