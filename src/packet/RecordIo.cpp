// SPDX-License-Identifier: GPL-3.0-or-later
#include "packet/RecordIo.h"

namespace velmora {
namespace {

// Moves packet records between files and memory as exact byte images, one whole record per call.
// The readers share ReadRecord and the writers share this helper; only the header is altered on
// its way out.
template <typename Record>
Status writeRecord(OutputFile& file, const Record& record) {
    return file.write(record.bytes().data(), Record::kSize);
}

}  // namespace

// The target changes only when a whole record arrives. A partial record at the end also gives
// EndOfFile, so these results cannot reveal a truncated file.
ReadResult ReadInfHeader(InputFile& file, InfHeader& header) { return ReadRecord(file, header); }
ReadResult ReadAreaRecord(InputFile& file, InfAreaRecord& r) { return ReadRecord(file, r); }
ReadResult ReadMixRecord(InputFile& file, MixRecord& r) { return ReadRecord(file, r); }
ReadResult ReadFtiRecord(InputFile& file, FtiRecord& r) { return ReadRecord(file, r); }
ReadResult ReadXtiRecord(InputFile& file, XtiRecord& r) { return ReadRecord(file, r); }

Status WriteInfHeader(OutputFile& file, const InfHeader& header) {
    // Cleared in a copy, so the caller's header keeps its tail bytes.
    InfHeader out = header;
    auto& b = out.bytes();
    std::fill(b.begin() + InfHeader::Offset::reservedTail, b.end(), std::uint8_t{0});
    return writeRecord(file, out);
}

Status WriteAreaRecord(OutputFile& file, const InfAreaRecord& r) { return writeRecord(file, r); }
Status WriteMixRecord(OutputFile& file, const MixRecord& r) { return writeRecord(file, r); }
Status WriteFtiRecord(OutputFile& file, const FtiRecord& r) { return writeRecord(file, r); }
Status WriteXtiRecord(OutputFile& file, const XtiRecord& r) { return writeRecord(file, r); }

}  // namespace velmora
