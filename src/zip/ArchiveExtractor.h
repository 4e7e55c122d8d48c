// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The archive control's Extract: plain members matching a specification, written into one
// folder under their bare names, each through a scratch file renamed into place.

#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/AreaIndex.h"
#include "base/Status.h"
#include "base/TransferBuffer.h"
#include "deflate/DeflateJoint.h"

namespace velmora {

class ArchiveReader;
struct ArchivedPiece;

class ArchiveExtractor {
public:
    // Bytes of the members extracted so far, of all they declare; never going back.
    using Unpacked = std::function<void(std::uint64_t done, std::uint64_t total)>;

    ArchiveExtractor(std::filesystem::path folder, std::function<void()> progress,
                     Unpacked unpacked = {});

    // Extracts what matches pattern from the archive (see ArchiveControl for the rules), only
    // the members of names when they are given. Fails when the archive cannot be read, when
    // it declares sizes we refuse (then nothing is written), or when a member could not be
    // written (the others still are).
    Status run(const std::filesystem::path& archive, std::string_view pattern,
               const std::vector<std::string>* names = nullptr);

    // Deflated members matching pattern are left hollow (HollowFiles), not read at all: a run
    // that reads no byte of them needs only their length, and whoever reads or copies them
    // checks them then (a merge starts their TextsCheck, ArchiveControl::checkTexts).
    void setHollow(std::string pattern) { hollow_ = std::move(pattern); }

private:
    struct Member {
        zip_uint64_t index;
        std::string name;  // bare name
        std::uint64_t size;
        std::string stored;  // name in the archive
        std::uint32_t crc;
        // Deflated, unencrypted, with its CRC and compressed size known: inflated here, which
        // also finds where its stream can be joined.
        bool deflated = false;
        std::uint64_t compressed = 0;
        bool hollow = false;  // left as a sparse file of its length
    };

    // The members of reader's archive matching pattern and names extracted, each that came out
    // added to extracted; outcome is the failure that outweighs the others (a failure of our own
    // side before a damaged member). Fails only when they cannot be planned.
    Status extract(const ArchiveReader& reader, const std::filesystem::path& archivePath,
                   std::string_view pattern, const std::vector<std::string>* names,
                   Status& outcome, std::vector<std::pair<std::string, ArchivedPiece>>& extracted);
    // The members that count (ArchiveReader) matching pattern and names, within the bounds.
    Status plan(const ArchiveReader& reader, std::string_view pattern,
                const std::vector<std::string>* names, std::vector<Member>& members) const;
    Status extractMember(zip_t* archive, const Member& member, std::optional<JoinPoint>& join);
    // Member's bytes into out; false when the member is damaged or written is false (out failed).
    bool copyMember(zip_t* archive, const Member& member, OutputFile& out, bool& written);
    bool inflateMember(zip_t* archive, const Member& member, OutputFile& out, bool& written,
                       std::optional<JoinPoint>& join);

    std::filesystem::path folder_;
    std::string hollow_;       // pattern of the members left hollow; none when empty
    std::string archivePath_;  // the archive being extracted, absolute
    AreaIndex present_;        // the folder's files, read once
    // So many bytes of the member now extracting are out (the count told does not go back).
    void advance(std::uint64_t withinMember);

    std::function<void()> progress_;
    Unpacked unpacked_;
    std::uint64_t total_ = 0;        // what the members to extract declare
    std::uint64_t memberStart_ = 0;  // of it, before the member now extracting
    std::uint64_t told_ = 0;         // the last count told
    TransferBuffer buffer_;
};

}  // namespace velmora
