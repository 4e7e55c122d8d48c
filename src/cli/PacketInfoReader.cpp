// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/PacketInfoReader.h"

#include "staging/PacketNames.h"
#include "base/Wildcard.h"

namespace velmora {
namespace {

// Gathers a packet's header, areas and message groups from the .inf and .mix members, and walks
// the .fti only on request. read() must succeed first: it settles packetId_, by which the later
// lookups find their members, and fills info_, whose groups tell forEachMessage which area each
// index record belongs to. A failure is returned as a Status naming the member concerned.
constexpr std::string_view kInfExtension = ".inf";

Status damaged(const PacketArchive::Member& member) {
    return Status::Fail("cannot read " + member.name + " from the archive: it is damaged");
}

}  // namespace

// The name is compared without regard to case, so packetId_ "NEWS" with ".mix" finds "news.MIX".
const PacketArchive::Member* PacketInfoReader::member(const char* extension) const {
    return archive_.find(packetId_ + extension);
}

Status PacketInfoReader::missing(const char* extension) const {
    return Status::Fail("the archive holds no " + packetId_ + extension);
}

Status PacketInfoReader::read(const std::filesystem::path& path) {
    // Clears what an earlier read left, so areas and groups of two packets never add up.
    info_ = PacketInfo();
    if (Status opened = archive_.open(path); !opened) return opened;
    packetId_ = PacketId(path.filename().string());

    const PacketArchive::Member* inf = member(".inf");
    if (!inf) {
        const PacketArchive::Member* only = nullptr;
        int count = 0;
        for (const auto& m : archive_.members()) {
            // The length test leaves out a member called just ".inf", which would give an empty
            // packet id.
            if (m.plainFile && m.bareName.size() > kInfExtension.size() &&
                WildcardMatch("*.inf", m.bareName)) {
                only = &m;
                ++count;
            }
        }
        // With none or several there is no single choice, and the error names the .inf expected
        // from the archive's own name.
        if (count != 1) return missing(".inf");
        inf = only;
    }
    // The id now follows the .inf that was found, in its stored spelling: "NEWS.INF" has 8
    // characters, less 4 leaves "NEWS". The .mix and .fti are looked up under it.
    packetId_ = inf->bareName.substr(0, inf->bareName.size() - kInfExtension.size());
    const PacketArchive::Member* mix = member(".mix");
    if (!mix) return missing(".mix");
    // The areas are read before the groups, because a group refers to its area by position in that
    // list.
    if (Status done = readInf(*inf); !done) return done;
    return readMix(*mix);
}

Status PacketInfoReader::readInf(const PacketArchive::Member& inf) {
    MemberStream in = archive_.openMember(inf);
    InfHeader header;
    switch (in.readRecord(header)) {
        case ReadResult::Failed:
            return damaged(inf);
        // An end of file on the very first record means that the header itself is incomplete. In
        // the loop below it is the normal end of the areas.
        case ReadResult::EndOfFile:
            return Status::Fail(inf.name + " holds " + std::to_string(in.position()) +
                                " bytes, less than its " + std::to_string(kInfHeaderSize) +
                                "-byte header");
        case ReadResult::Record:
            break;
    }
    info_.setHeader(header);
    InfAreaRecord area;
    for (;;) {
        const auto got = in.readRecord(area);
        if (got == ReadResult::Failed) return damaged(inf);
        if (got == ReadResult::EndOfFile) break;
        info_.addArea(area);
    }
    return Status::Ok();
}

Status PacketInfoReader::readMix(const PacketArchive::Member& mix) {
    MemberStream in = archive_.openMember(mix);
    MixRecord group;
    for (;;) {
        const auto got = in.readRecord(group);
        if (got == ReadResult::Failed) return damaged(mix);
        if (got == ReadResult::EndOfFile) break;
        info_.addGroup(group);
    }
    return Status::Ok();
}

Status PacketInfoReader::verifyIndex() const {
    const PacketArchive::Member* fti = member(".fti");
    if (!fti) return missing(".fti");
    // This stream is its own; forEachMessage opens another and starts again from the first record.
    MemberStream in = archive_.openMember(*fti);
    return in.readToEnd() ? Status::Ok() : damaged(*fti);
}

Status PacketInfoReader::forEachMessage(
    const std::function<void(const MessageSummary&)>& visit) const {
    const PacketArchive::Member* fti = member(".fti");
    if (!fti) return missing(".fti");
    MemberStream in = archive_.openMember(*fti);
    FtiRecord record;
    // Records are shared out by count alone: with groups of 2 and 3 messages, the first two
    // records go to the first group's area and the next three to the second's.
    for (const auto& group : info_.groups()) {
        const std::string& area = info_.areas()[group.area].number;
        for (std::int64_t k = 0; k < group.messages; ++k) {
            const auto got = in.readRecord(record);
            if (got == ReadResult::Failed) return damaged(*fti);
            // Ends the whole walk, not just this group, and still counts as success.
            if (got == ReadResult::EndOfFile) return Status::Ok();
            visit(PacketInfo::Describe(area, record));
        }
    }
    return Status::Ok();
}

}  // namespace velmora
