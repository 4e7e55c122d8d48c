// SPDX-License-Identifier: GPL-3.0-or-later
#include "purge/FilterOutput.h"

#include <limits>

#include "base/AreaFiles.h"
#include "base/FolderFiles.h"
#include "packet/RecordIo.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {
// The packet's offsets are stored as signed 32-bit numbers, so this bounds both the .fti and the
// .dat.
constexpr std::int64_t kLongMax = std::numeric_limits<std::int32_t>::max();
}  // namespace

Status FilterOutput::open(const fs::path& folder, const Names& names) {
    folder_ = folder;
    names_ = names;
    for (std::size_t m = 0; m < kMemberCount; ++m) {
        for (const auto& old : OtherSpellings(folder, names_[m])) RemoveQuietly(folder / old);
        if (!files_[m].open(folder / names_[m], OutputFile::Mode::Create)) {
            return Status::IoFail("cannot create " + names_[m] + " in " + folder.string(),
                                  files_[m].error());
        }
    }
    return Status::Ok();
}

Status FilterOutput::add(const FtiRecord& message, std::uint32_t textOffset, const XtiRecord& marks,
                         bool personal) {
    // Both limits are tested before either write, in 64 bits so that the sums cannot wrap. The
    // first keeps the area start that endArea later narrows to 32 bits in range; the second looks
    // at the text's end: offset 2147483000 with length 1000 ends at 2147484000, past 2147483647,
    // and is refused.
    if (files_[kFti].position() + kFtiRecordSize > static_cast<std::uint64_t>(kLongMax) ||
        textOffset + static_cast<std::uint64_t>(message.textLength()) >
            static_cast<std::uint64_t>(kLongMax)) {
        return Status::Fail("the filtered packet would be too large");
    }
    // Only a copy gets the new offset; the caller's record keeps the one that points into the
    // source texts.
    FtiRecord record = message;
    record.setTextOffset(static_cast<std::int32_t>(textOffset));
    // One .fti and one .xti record go out per message, so equal positions in the two files belong
    // together. The counters rise only once both are written.
    if (!WriteFtiRecord(files_[kFti], record)) return writeFailed(kFti);
    if (!WriteXtiRecord(files_[kXti], marks)) return writeFailed(kXti);
    ++areaMessages_;
    if (personal) ++areaPersonal_;
    return Status::Ok();
}

Status FilterOutput::addTexts(TextSource& texts, std::uint64_t offset, std::uint64_t length,
                              TransferBuffer& buffer) {
    if (datSize_ + length > static_cast<std::uint64_t>(kLongMax)) {
        return Status::Fail("the filtered packet would be too large");
    }
    if (Status copied = texts.copy(offset, length, files_[kDat], buffer); !copied) {
        // A copy can fail on either side: if the .dat output is still ok, the source's own failure
        // is passed on, otherwise the write error is reported.
        return files_[kDat].ok() ? copied : writeFailed(kDat);
    }
    datSize_ += length;
    return Status::Ok();
}

// Takes the start before moving it on: areas of 3 and 2 messages begin at 0 and 3 records, and the
// next at 5. The counters are reset even for an area left out, so callers must read areaMessages
// and areaPersonal before this call.
Status FilterOutput::endArea(MixRecord group, bool keepEmpty, int personalMessages) {
    const std::int64_t count = areaMessages_;
    const std::int64_t start = areaStart_;
    areaStart_ += static_cast<std::int64_t>(kFtiRecordSize) * count;
    messages_ += count;
    areaMessages_ = 0;
    areaPersonal_ = 0;
    if (count == 0 && !keepEmpty) return Status::Ok();
    group.setFtiOffset(static_cast<std::int32_t>(start));
    group.setTotalMessages(static_cast<int>(count));
    group.setPersonalMessages(personalMessages);
    if (!WriteMixRecord(files_[kMix], group)) return writeFailed(kMix);
    // Noted only after the .mix record is written, since this set later selects the areas
    // WriteAreaSubset copies.
    areasWritten_.insert(std::string(group.areaNumber()));
    return Status::Ok();
}

Status FilterOutput::close() {
    for (std::size_t m = 0; m < kMemberCount; ++m) {
        if (!files_[m].close()) return writeFailed(m);
    }
    return Status::Ok();
}

Status FilterOutput::writeFailed(std::size_t member) const {
    return Status::IoFail("cannot write " + names_[member] + " in " + folder_.string(),
                          files_[member].error());
}

Status WriteAreaSubset(const fs::path& sourceInf, const fs::path& target,
                       const std::set<std::string>& areas) {
    InputFile in;
    if (!in.open(sourceInf)) return Status::Fail("cannot open " + sourceInf.filename().string());
    OutputFile out;
    if (!out.open(target, OutputFile::Mode::Create)) {
        return Status::IoFail("cannot create " + target.string(), out.error());
    }
    InfHeader header;
    // Unlike in PacketUser::read, a file too short for its header is a failure here, as there
    // would be no header to write.
    if (ReadInfHeader(in, header) != ReadResult::Record) {
        return Status::Fail("cannot read " + sourceInf.filename().string());
    }
    if (!WriteInfHeader(out, header))
        return Status::IoFail("cannot write " + target.string(), out.error());
    InfAreaRecord area;
    for (;;) {
        const auto read = ReadAreaRecord(in, area);
        if (read == ReadResult::Failed) {
            return Status::Fail("cannot read " + sourceInf.filename().string());
        }
        if (read == ReadResult::EndOfFile) break;
        // Numbers are compared as stored, the same form endArea puts in the set.
        if (areas.contains(std::string(area.areaNumber())) && !WriteAreaRecord(out, area)) {
            return Status::IoFail("cannot write " + target.string(), out.error());
        }
    }
    if (Status closed = out.close(); !closed) return closed;
    return Status::Ok();
}

}  // namespace velmora
