// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PacketInfoReader.h"

#include "packet/RecordIo.h"
#include "staging/PacketNames.h"

namespace velmora {
namespace {

Status damaged(const ArchiveReader::Member& member) {
    return Status::Fail("cannot read " + member.name + " from the archive: it is damaged");
}

}  // namespace

// Null when the archive holds no such member; callers turn that into missing() or, for the .xti,
// go on without it.
const ArchiveReader::Member* PacketInfoReader::member(const char* extension) const {
    return archive_.find(packetId_ + extension);
}

Status PacketInfoReader::missing(const char* extension) const {
    return Status::Fail("the archive holds no " + packetId_ + extension);
}

Status PacketInfoReader::read(const std::filesystem::path& path) {
    // Emptied first, so that a reader used for a second archive does not add its areas and groups
    // to the first one's.
    info_ = PacketInfo();
    if (Status opened = archive_.open(path); !opened) return opened;
    packetId_ = PacketId(path.filename().string());

    const ArchiveReader::Member* inf = member(".inf");
    if (!inf) return missing(".inf");
    // The same id, as the packet spells it.
    packetId_ = inf->bareName.substr(0, inf->bareName.size() - std::string_view(".inf").size());
    const ArchiveReader::Member* mix = member(".mix");
    if (!mix) return missing(".mix");
    // The areas must be there before the groups are used: a group refers to its area by an index
    // into them.
    if (Status done = readInf(*inf); !done) return done;
    return readMix(*mix);
}

Status PacketInfoReader::readInf(const ArchiveReader::Member& inf) {
    MemberStream in = archive_.openMember(inf);
    InfHeader header;
    switch (ReadRecord(in, header)) {
        case ReadResult::Failed:
            return damaged(inf);
        // The header came up short, which is told apart from damage; the position is the number of
        // bytes there were.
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
        const auto got = ReadRecord(in, area);
        if (got == ReadResult::Failed) return damaged(inf);
        if (got == ReadResult::EndOfFile) break;
        info_.addArea(area);
    }
    return Status::Ok();
}

Status PacketInfoReader::readMix(const ArchiveReader::Member& mix) {
    MemberStream in = archive_.openMember(mix);
    MixRecord group;
    for (;;) {
        const auto got = ReadRecord(in, group);
        if (got == ReadResult::Failed) return damaged(mix);
        if (got == ReadResult::EndOfFile) break;
        info_.addGroup(group);
    }
    return Status::Ok();
}

Status PacketInfoReader::verifyIndex() const {
    const ArchiveReader::Member* fti = member(".fti");
    if (!fti) return missing(".fti");
    MemberStream in = archive_.openMember(*fti);
    return in.readToEnd() ? Status::Ok() : damaged(*fti);
}

// The .fti is read straight through and the .mix says how many records belong to each area: with
// groups of 2 and 3 messages, records 1 and 2 go to the first area and 3 to 5 to the second. When
// this fails, visit has already had the messages before the damage, so a caller must discard what
// it gathered.
Status PacketInfoReader::forEachMessage(
    const std::function<void(const MessageSummary&)>& visit) const {
    const ArchiveReader::Member* fti = member(".fti");
    if (!fti) return missing(".fti");
    MemberStream in = archive_.openMember(*fti);
    // The reader's marks beside the index, as long as the .xti lasts.
    const ArchiveReader::Member* xti = member(".xti");
    MemberStream marks;
    bool withMarks = xti != nullptr;
    if (withMarks) marks = archive_.openMember(*xti);
    FtiRecord record;
    XtiRecord pair;
    for (const auto& group : info_.groups()) {
        const std::string& area = info_.areas()[group.area].number;
        for (std::int64_t k = 0; k < group.messages; ++k) {
            const auto got = ReadRecord(in, record);
            if (got == ReadResult::Failed) return damaged(*fti);
            if (got == ReadResult::EndOfFile) return Status::Ok();
            MessageSummary summary = PacketInfo::Describe(area, record);
            if (withMarks) {
                // One .xti record is read for each .fti record, as the two are paired by position
                // alone.
                const auto read = ReadRecord(marks, pair);
                // A damaged .xti fails the walk, while a missing or short one only leaves the
                // marks out.
                if (read == ReadResult::Failed) return damaged(*xti);
                withMarks = read == ReadResult::Record;
                if (withMarks) {
                    summary.read = (pair.flags() & XtiRecord::kRead) != 0;
                    summary.replied = (pair.flags() & XtiRecord::kReplied) != 0;
                    summary.marked = pair.marks() != 0;
                }
            }
            visit(summary);
        }
    }
    return Status::Ok();
}

}  // namespace velmora
