// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The check of texts left in the archive, run behind the work that does not need it. A merge
// that leaves the destination's texts in the archive needs two things of them: where their
// stream can be joined, and that they are sound (their length and CRC). Inflating 200 MB to
// know takes about as long as all the rest before the pack, so the check runs on a thread of
// its own from the moment the merge has found work2 in step with the archive. The pack waits
// for the join point only where it must follow the stream to find it (a stream we wrote ends
// in a way that tells it), and the new archive takes the old one's place only once the check
// has found the texts sound.
// The run that starts checks keeps them (TextsChecks).

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/FileIdentity.h"
#include "base/Status.h"
#include "base/WorkerThread.h"
#include "deflate/DeflateJoint.h"
#include "zip/ArchiveReader.h"
#include "zip/TextsVerdicts.h"

namespace velmora {

class TextsCheck {
public:
    // With verdicts, a check that finds the texts sound records it there.
    TextsCheck(std::filesystem::path archive, std::string member, std::uint64_t size,
               std::uint32_t crc, std::optional<TextsVerdicts> verdicts = std::nullopt);
    ~TextsCheck();  // waits for the check
    TextsCheck(const TextsCheck&) = delete;
    TextsCheck& operator=(const TextsCheck&) = delete;

    // Where the stream can be joined, once its end is found; nothing when it is not sound.
    // The texts may still turn out damaged after: verdict() tells.
    std::optional<JoinPoint> joinPoint();
    // Waits for the whole check: Ok, or why the texts cannot be taken (Input: damaged;
    // Changed: the archive no longer holds them).
    Status verdict();

    // Whether the check was started on that file (not one put in its place since), and on
    // that member of it.
    bool startedOn(const FileState& archive) const;
    bool checks(const FileState& archive, const std::string& member, std::uint64_t size,
                std::uint32_t crc) const;

private:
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
    std::optional<FileState> state_;  // the file when the check started: another differs
    std::optional<TextsVerdicts> verdicts_;
    std::optional<TextsVerdicts::Stamp> stamp_;  // the file when the check started, for those

    std::mutex mutex_;
    std::condition_variable changed_;
    bool walked_ = false;  // the join point is known, or known to be missing
    std::optional<JoinPoint> join_;
    bool done_ = false;
    Status verdict_ = Status::Ok();
    WorkerThread thread_;
    WorkerThread walker_;
};

}  // namespace velmora
