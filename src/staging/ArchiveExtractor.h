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
#include <vector>

#include "packet/Status.h"
#include "packet/TransferBuffer.h"
#include "staging/AreaIndex.h"
#include "staging/ArchiveEntries.h"
#include "staging/DeflateJoint.h"

namespace velmora {

class ArchiveExtractor {
public:
    ArchiveExtractor(std::filesystem::path folder, std::function<void()> progress);

    // Extracts what matches pattern from the archive (see ArchiveControl for the rules), only
    // the members of names when they are given. Fails when the archive cannot be read, when
    // it declares sizes we refuse (then nothing is written), or when a member could not be
    // written (the others still are).
    Status run(const std::filesystem::path& archive, std::string_view pattern,
               const std::vector<std::string>* names = nullptr);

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
    };

    // What became of one member.
    struct Extracted {
        Status status = Status::Ok();
        std::optional<JoinPoint> join;
    };

    Status plan(zip_t* archive, std::string_view pattern, const std::vector<std::string>* names,
                std::vector<Member>& members) const;
    // The member worth unpacking on a thread of its own while the others are unpacked here,
    // with a handle of its own on the archive: a big deflated member among others. None when
    // there is no such member or the second handle does not show it as the first does.
    std::optional<std::size_t> chooseAside(const std::filesystem::path& archivePath,
                                           const std::vector<Member>& members,
                                           ReadArchive& second) const;
    // Writes the member as target in the folder, through a scratch file; may run on any thread.
    Extracted extractMember(zip_t* archive, const Member& member, const std::string& target,
                            TransferBuffer& buffer) const;
    // Member's bytes into out; false when the member is damaged or written is false (out failed).
    static bool copyMember(zip_t* archive, const Member& member, OutputFile& out, bool& written,
                           TransferBuffer& buffer);
    static bool inflateMember(zip_t* archive, const Member& member, OutputFile& out,
                              bool& written, std::optional<JoinPoint>& join,
                              TransferBuffer& buffer);

    std::filesystem::path folder_;
    AreaIndex present_;  // the folder's files, read once
    std::function<void()> progress_;
    TransferBuffer buffer_;
};

}  // namespace velmora
