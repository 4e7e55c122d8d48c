// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading and writing one whole record at the file's current position.

#include <cstddef>

#include "packet/FtiRecord.h"
#include "packet/InfAreaRecord.h"
#include "packet/InfHeader.h"
#include "base/InputFile.h"
#include "packet/MixRecord.h"
#include "base/OutputFile.h"
#include "packet/XtiRecord.h"

namespace velmora {

// A read delivers a record, or reports the end of the file (fewer bytes left than a whole
// record: nothing is delivered), or a read error.
enum class ReadResult { Record, EndOfFile, Failed };

// Any fixed-size record (a type with kSize and bytes()) from any source that reads like an
// InputFile (read(destination, n) giving fewer bytes only at the end or on failure, and a
// sticky failed()); the named readers below are this on an InputFile.
template <typename Source, typename Record>
ReadResult ReadRecord(Source& file, Record& record) {
    Record incoming;
    const std::size_t got = file.read(incoming.bytes().data(), Record::kSize);
    if (file.failed()) return ReadResult::Failed;
    if (got < Record::kSize) return ReadResult::EndOfFile;
    record = incoming;
    return ReadResult::Record;
}

ReadResult ReadInfHeader(InputFile& file, InfHeader& header);
ReadResult ReadAreaRecord(InputFile& file, InfAreaRecord& record);
ReadResult ReadMixRecord(InputFile& file, MixRecord& record);
ReadResult ReadFtiRecord(InputFile& file, FtiRecord& record);
ReadResult ReadXtiRecord(InputFile& file, XtiRecord& record);

// Writes the header's fields in order, with reservedTail as zero bytes. A failure names the
// output file (see OutputFile::write).
Status WriteInfHeader(OutputFile& file, const InfHeader& header);
Status WriteAreaRecord(OutputFile& file, const InfAreaRecord& record);
Status WriteMixRecord(OutputFile& file, const MixRecord& record);
Status WriteFtiRecord(OutputFile& file, const FtiRecord& record);
Status WriteXtiRecord(OutputFile& file, const XtiRecord& record);

}  // namespace velmora
