// SPDX-License-Identifier: GPL-3.0-or-later
#include "purge/PurgePreview.h"

#include "base/AreaFiles.h"
#include "base/InputFile.h"
#include "packet/RecordIo.h"

namespace velmora {

namespace fs = std::filesystem;

// Stores the folder and packetId that walk() later uses to find the .fti and .xti, so it has to
// run first. After a failure part-way through the .mix, info_ still holds the groups read so far.
Status PurgePreview::open(const fs::path& folder, const std::string& packetId) {
    folder_ = folder;
    packetId_ = packetId;
    // Starting empty keeps a second open() from adding its areas and groups to the previous
    // packet's.
    info_ = PacketInfo();

    if (const auto inf = FindAreaFile(folder, packetId + ".inf")) {
        InputFile in(folder / *inf);
        InfHeader header;
        // A short .inf gives no names; one that cannot be read is no packet to count.
        ReadResult read = ReadInfHeader(in, header);
        if (read == ReadResult::Record) {
            info_.setHeader(header);
            InfAreaRecord area;
            while ((read = ReadAreaRecord(in, area)) == ReadResult::Record) info_.addArea(area);
        }
        // read holds the result of the last read, header or area, so this one check covers both.
        if (read == ReadResult::Failed) return Status::IoFail("cannot read " + *inf);
    }

    const auto mixName = FindAreaFile(folder, packetId + ".mix");
    if (!mixName) return Status::Fail("missing " + packetId + ".mix");
    InputFile mix(folder / *mixName);
    MixRecord group;
    for (;;) {
        const auto read = ReadMixRecord(mix, group);
        if (read == ReadResult::Failed) return Status::IoFail("cannot read " + *mixName);
        if (read == ReadResult::EndOfFile) return Status::Ok();
        info_.addGroup(group);
    }
}

Status PurgePreview::walk(double keepDays, std::chrono::year_month_day today,
                          const std::function<void(const Message&)>& visit,
                          KeepOptions keep) const {
    const auto ftiName = FindAreaFile(folder_, packetId_ + ".fti");
    if (!ftiName) return Status::Fail("missing " + packetId_ + ".fti");
    InputFile fti(folder_ / *ftiName);
    // The reader's marks only matter when an option asks for them; a missing .xti reads empty.
    InputFile xti;
    if (keep.any()) {
        if (const auto xtiName = FindAreaFile(folder_, packetId_ + ".xti")) {
            if (!xti.open(folder_ / *xtiName)) return Status::IoFail("cannot open " + *xtiName);
        }
    }
    FtiRecord record;
    const auto& groups = info_.groups();
    // The .fti is read straight on across groups, so the counts alone assign the records: with
    // counts 2, 0 and 3, records 0 and 1 get g = 0, and records 2 to 4 get g = 2.
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (std::int64_t k = 0; k < groups[g].messages; ++k) {
            const auto read = ReadFtiRecord(fti, record);
            if (read == ReadResult::Failed) return Status::IoFail("cannot read " + *ftiName);
            if (read == ReadResult::EndOfFile) {
                return Status::Fail(*ftiName + " holds fewer messages than the .mix counts");
            }
            // Made anew for each message, so that one past the end of a short .xti does not
            // inherit the marks of the message before.
            XtiRecord marks;  // two zero bytes unless the .xti holds a pair for this message
            if (xti.isOpen() && ReadXtiRecord(xti, marks) == ReadResult::Failed) {
                return Status::IoFail("cannot read " + packetId_ + ".xti");
            }
            // The Message refers to record, which the next read overwrites; a visitor that needs
            // it later must copy it.
            visit(Message{g, record, JudgeMessage(record.date(), keepDays, today, marks, keep)});
        }
    }
    // Records beyond the announced counts are left unread and are no error.
    return Status::Ok();
}

}  // namespace velmora
