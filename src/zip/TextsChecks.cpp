// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/TextsChecks.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "base/FileIdentity.h"

namespace velmora {

// Keeps the running checks of archive members in one list under a mutex, so that one part of a run
// can start a check and another wait for it. start() adds to the list, find() looks a check up by
// the file's present state, and settle() and forget() take checks out. Waiting for verdicts is
// done outside the lock.
void TextsChecks::start(const std::filesystem::path& archive, std::string member,
                        std::uint64_t size, std::uint32_t crc) {
    // A check of the very file an earlier run found sound buys nothing.
    if (verdicts_.foundSound(archive, member, size, crc)) return;
    // Built before the lock is taken: where no thread can be had, the constructor runs the whole
    // check itself.
    auto check = std::make_shared<TextsCheck>(archive, std::move(member), size, crc, verdicts_);
    const std::lock_guard lock(mutex_);
    checks_.push_back(std::move(check));
}

std::shared_ptr<TextsCheck> TextsChecks::find(const std::filesystem::path& archive,
                                              const std::string& member, std::uint64_t size,
                                              std::uint32_t crc) {
    const auto state = StateOf(archive);
    if (!state) return nullptr;
    const std::lock_guard lock(mutex_);
    for (auto it = checks_.rbegin(); it != checks_.rend(); ++it) {
        if ((*it)->checks(*state, member, size, crc)) return *it;
    }
    return nullptr;
}

Status TextsChecks::settle(const std::filesystem::path& archive) {
    const auto state = StateOf(archive);
    std::vector<std::shared_ptr<TextsCheck>> settled;
    {
        const std::lock_guard lock(mutex_);
        const auto of = [&](const std::shared_ptr<TextsCheck>& check) {
            // With no file state to compare, nothing matches: the checks stay listed and the
            // result is Ok.
            return state && check->startedOn(*state);
        };
        std::copy_if(checks_.begin(), checks_.end(), std::back_inserter(settled), of);
        checks_.erase(std::remove_if(checks_.begin(), checks_.end(), of), checks_.end());
    }
    Status first = Status::Ok();
    for (const auto& check : settled) {
        // verdict() is called before first is looked at, so a failure does not cut the waiting
        // short; later failures are dropped.
        if (Status verdict = check->verdict(); !verdict && first) first = std::move(verdict);
    }
    return first;
}

void TextsChecks::forget(const std::shared_ptr<TextsCheck>& check) {
    const std::lock_guard lock(mutex_);
    checks_.erase(std::remove(checks_.begin(), checks_.end(), check), checks_.end());
}

}  // namespace velmora
