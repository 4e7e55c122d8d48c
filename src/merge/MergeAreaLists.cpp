// SPDX-License-Identifier: GPL-3.0-or-later
#include "merge/MergeAreaLists.h"

#include <optional>
#include <string>
#include <vector>

#include "merge/AreaOrderedMerge.h"
#include "merge/AreaPlan.h"
#include "merge/CurrentRecord.h"
#include "packet/RecordIo.h"

namespace velmora {
namespace {

// One side of the merge: its .inf and its current area record.
using AreaSide = CurrentRecord<InfAreaRecord>;

// Reads the .inf's header and places the side at its first area record.
Status OpenAtFirstArea(AreaSide& side, InfHeader& header) {
    if (!side.file().isOpen()) return Status::Fail("cannot open " + side.path().string());
    const auto got = ReadInfHeader(side.file(), header);
    if (got == ReadResult::Failed) return Status::Fail("cannot read " + side.path().string());
    if (got == ReadResult::EndOfFile) return Status::Fail(side.path().string() + " has no header");
    return side.advance();
}

// The header and every area record of an .inf.
Status ReadAreaRecords(const std::filesystem::path& inf, InfHeader& header,
                       std::vector<InfAreaRecord>& records) {
    AreaSide side(inf);
    if (auto s = OpenAtFirstArea(side, header); !s) return s;
    while (side.current()) {
        records.push_back(*side.current());
        if (auto s = side.advance(); !s) return s;
    }
    return Status::Ok();
}

// Lists out of area order: the records, held as they are few, are taken by identity.
Status MergeByIdentity(const std::filesystem::path& sourceInf,
                       const std::filesystem::path& destinationInf,
                       const std::filesystem::path& outputInf, InfHeader& sourceHeader,
                       const AreaList& sourceList, const AreaList& destinationList) {
    if (sourceList.tooLong || destinationList.tooLong) {
        return Status::Fail("too many areas out of area order to merge");
    }
    std::vector<InfAreaRecord> source;
    std::vector<InfAreaRecord> destination;
    InfHeader destinationHeader;  // dropped
    if (auto s = ReadAreaRecords(sourceInf, sourceHeader, source); !s) return s;
    if (auto s = ReadAreaRecords(destinationInf, destinationHeader, destination); !s) return s;
    // The lists were read a moment ago; the files must not have changed since.
    if (source.size() != sourceList.entries.size() ||
        destination.size() != destinationList.entries.size()) {
        return Status::Fail("an .inf changed while it was merged");
    }
    OutputFile out(outputInf, OutputFile::Mode::Create);
    if (auto s = WriteInfHeader(out, sourceHeader); !s) return s;
    for (const auto& area : MergeAreaOrder(sourceList, destinationList)) {
        const auto& record = (area.fromSource ? source : destination)[area.entry];
        if (auto s = WriteAreaRecord(out, record); !s) return s;
    }
    return out.close();
}

}  // namespace

Status MergeAreaLists(const std::filesystem::path& sourceInf,
                      const std::filesystem::path& destinationInf,
                      const std::filesystem::path& outputInf, InfHeader& sourceHeader) {
    AreaList sourceList;
    AreaList destinationList;
    if (auto s = ReadInfAreaList(sourceInf, sourceList); !s) return s;
    if (auto s = ReadInfAreaList(destinationInf, destinationList); !s) return s;
    if (!sourceList.inOrder || !destinationList.inOrder) {
        return MergeByIdentity(sourceInf, destinationInf, outputInf, sourceHeader, sourceList,
                               destinationList);
    }

    // Both lists in area order: walked side by side as they are read.
    AreaSide source(sourceInf);
    AreaSide destination(destinationInf);
    InfHeader destinationHeader;  // read only to reach the first area record
    if (auto s = OpenAtFirstArea(source, sourceHeader); !s) return s;
    if (auto s = OpenAtFirstArea(destination, destinationHeader); !s) return s;

    OutputFile out(outputInf, OutputFile::Mode::Create);
    if (auto s = WriteInfHeader(out, sourceHeader); !s) return s;
    while (source.current() || destination.current()) {
        const AreaTake take = NextAreaTake(source.number(), destination.number());
        const InfAreaRecord& record =
            take == AreaTake::Destination ? *destination.current() : *source.current();
        if (auto s = WriteAreaRecord(out, record); !s) return s;
        if (take != AreaTake::Destination) {
            if (auto s = source.advance(); !s) return s;
        }
        if (take != AreaTake::Source) {
            if (auto s = destination.advance(); !s) return s;
        }
    }
    return out.close();
}

}  // namespace velmora
