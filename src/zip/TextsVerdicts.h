// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What earlier runs' texts checks (TextsCheck) found, kept in a folder that outlives the run:
// for each archive whose texts were found sound, the file as it stood (device, inode, size,
// modification and change times) and the member checked (name, size, CRC). A check of the
// same member of the very same file again buys nothing, and is skipped; any other file in its
// place, or the file written since (its change time moves with every write, whatever a
// program sets its modification time back to), is checked as one never seen.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace velmora {

class TextsVerdicts {
public:
    // Nothing is recorded or found without a folder. A file changed less than settled before
    // its check began is not recorded: a write in the same step of the file system's clock
    // would not show in its times.
    explicit TextsVerdicts(std::filesystem::path folder = {},
                           std::chrono::nanoseconds settled = std::chrono::seconds(1))
        : folder_(std::move(folder)), settled_(settled) {}

    // Whether the member of the file now at archive was found sound by an earlier check of
    // this very file.
    bool foundSound(const std::filesystem::path& archive, const std::string& member,
                    std::uint64_t size, std::uint32_t crc) const;

    // The stamp of the file now at archive, to be taken when its check starts.
    struct Stamp {
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modifiedNs = 0, changedNs = 0;
        std::int64_t takenNs = 0;  // when the stamp was taken: no part of the file's
        bool operator==(const Stamp& o) const {
            return device == o.device && inode == o.inode && size == o.size &&
                   modifiedNs == o.modifiedNs && changedNs == o.changedNs;
        }
    };
    static std::optional<Stamp> StampOf(const std::filesystem::path& archive);

    // Records that a check begun on the file stamped started found the member sound, when the
    // file at archive is still that one. Quietly nothing when it cannot be written: the next
    // run then only checks again.
    void recordSound(const std::filesystem::path& archive, const Stamp& started,
                     const std::string& member, std::uint64_t size, std::uint32_t crc) const;

private:
    std::filesystem::path recordOf(const std::filesystem::path& archive) const;

    std::filesystem::path folder_;
    std::chrono::nanoseconds settled_;
};

}  // namespace velmora
