// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A packet archive opened for reading in place: its members as the archive lists them, which
// of them counts under each name, and each member's bytes as a stream. Extraction, `info` and
// `check` all take the members from here, so that they agree on what the packet holds.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Status.h"
#include "zip/MemberStream.h"

struct zip;  // libzip's archive, kept out of the layers above

namespace velmora {

class ArchiveReader {
public:
    struct Member {
        std::uint64_t index = 0;
        std::string name;      // as stored, in UTF-8
        std::string bareName;  // the file-name part, the name it is unpacked under
        std::uint64_t size = 0;
        std::optional<std::uint64_t> compressed;  // what it takes in the archive, if known
        std::uint32_t crc = 0;                    // 0 when not known
        std::int64_t modified = 0;                // its time (seconds since 1970), 0 when not known
        // Deflated, unencrypted, with its CRC and compressed size known.
        bool deflated = false;
        bool plainFile = false;  // a file of its own: not a folder, link, device or scratch file
    };

    ArchiveReader();
    ~ArchiveReader();
    ArchiveReader(ArchiveReader&&) noexcept;
    ArchiveReader& operator=(ArchiveReader&&) noexcept;

    // Fails, with the archive's path and the reason, when it is missing or no ZIP archive.
    Status open(const std::filesystem::path& archive);
    // The same, holding only the entries of the bare name only (in any case): for a reader
    // of one member, which need not keep an entry for each of thousands of others.
    Status open(const std::filesystem::path& archive, std::string_view only);

    // Every entry, in archive order.
    const std::vector<Member>& members() const { return members_; }
    // The archive's length in bytes; nullopt when it cannot be told.
    std::optional<std::uint64_t> length() const { return length_; }

    // The members that count, in archive order: the plain files, and of those whose bare
    // names differ only in case the last one (a reader that saves its marks adds a fresh .xti
    // spelled its own way after the packer's, and unzip -o on a case-blind system would leave
    // that one too).
    std::vector<const Member*> counting() const;
    // The member that counts under name (a bare name, any case); nullptr when none.
    const Member* find(std::string_view name) const;
    // The member that counts under the bare name of stored, when it is still that member as
    // it was taken: stored under that name, of that size and CRC. nullptr otherwise.
    const Member* findUnchanged(const std::string& stored, std::uint64_t size,
                                std::uint32_t crc) const;

    // Why the member's bytes cannot be taken as the archive declares them, in a few words
    // ("it is encrypted", "its bytes do not match its CRC"); empty when they read whole. Reads
    // the member through, so it is asked only of a member that did not come out.
    std::string whyUnreadable(const Member& member) const;

    // Opens a member for reading its bytes (raw: as stored, still compressed); a failed
    // stream when it cannot be opened.
    MemberStream openMember(const Member& member, bool raw = false) const;
    // libzip's archive, for the archive layer's own readers.
    zip* handle() const { return archive_.get(); }

private:
    Status openSome(const std::filesystem::path& archive, std::optional<std::string_view> only);

    struct Discarder {
        void operator()(zip* archive) const;
    };
    std::unique_ptr<zip, Discarder> archive_;
    std::vector<Member> members_;
    std::optional<std::uint64_t> length_;
};

}  // namespace velmora
