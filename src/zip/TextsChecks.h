// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The checks of texts left in the archive (TextsCheck) that a run has started: the run owns
// this set, hands it to what unpacks the destination (which starts the checks) and to what
// packs it (which waits for the checks of what it copies), and settles it at the end. A check
// is found again by the member it checks in the very file it was started on: once that file
// is replaced, its checks are never found for the new one. Ending the set waits for its
// checks.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/Status.h"
#include "zip/TextsCheck.h"
#include "zip/TextsVerdicts.h"

namespace velmora {

class TextsChecks {
public:
    // With verdicts, a member an earlier run found sound in the very same file is not checked
    // again (find() then finds no check of it), and what this run's checks find sound is
    // recorded there.
    explicit TextsChecks(TextsVerdicts verdicts = TextsVerdicts()) : verdicts_(std::move(verdicts)) {}
    TextsChecks(const TextsChecks&) = delete;
    TextsChecks& operator=(const TextsChecks&) = delete;

    // Starts checking the member stored as member (inflated size and CRC as the archive
    // declares them) of archive, unless the verdicts hold it sound.
    void start(const std::filesystem::path& archive, std::string member, std::uint64_t size,
               std::uint32_t crc);
    // The newest check of that member of the file now at archive; nothing when none was
    // started on this very file.
    std::shared_ptr<TextsCheck> find(const std::filesystem::path& archive,
                                     const std::string& member, std::uint64_t size,
                                     std::uint32_t crc);
    // Waits for every check of the file now at archive and forgets them: the first failure,
    // if any. For a run that ends without packing, and one whose pack failed.
    Status settle(const std::filesystem::path& archive);
    // Forgets a check whose archive was replaced.
    void forget(const std::shared_ptr<TextsCheck>& check);

private:
    const TextsVerdicts verdicts_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<TextsCheck>> checks_;  // newest last
};

}  // namespace velmora
