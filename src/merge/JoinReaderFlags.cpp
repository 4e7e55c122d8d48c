// SPDX-License-Identifier: GPL-3.0-or-later
#include "merge/JoinReaderFlags.h"

#include "base/FolderFiles.h"
#include "packet/RecordIo.h"
#include "staging/NewMemberName.h"

namespace velmora {

namespace fs = std::filesystem;

// Works in two passes. The first seeks to the pair of each overlapping message and asks whether
// joining would change it; the second, run only if one would, copies the pairs in sequence with
// the flags added. An Ok status without a written name means that the destination's own .xti stays
// as it is.
JoinedFlags JoinReaderFlags(const fs::path& destinationArea, const fs::path& outputArea,
                            const std::string& packetId, std::int64_t messages,
                            const SourceOverlap& overlap) {
    JoinedFlags result;
    const auto xtiName = FindAreaFile(destinationArea, packetId + ".xti");
    InputFile xti;
    if (xtiName && !xti.open(destinationArea / *xtiName)) {
        result.status = Status::IoFail("cannot open " + (destinationArea / *xtiName).string());
        return result;
    }
    // Whether anything changes is known before anything is written: most sources add nothing.
    bool changes = false;
    for (const auto& m : overlap.messages()) {
        XtiRecord pair;
        // Pairs lie at the message's number times two bytes: message 10 is at byte 20 and needs a
        // file of at least 22. In a shorter file, or with none, the pair stays at zeros.
        const auto at = static_cast<std::uint64_t>(m.destination) * kXtiRecordSize;
        if (xtiName && at + kXtiRecordSize <= xti.size()) {
            if (!xti.seek(at) || ReadXtiRecord(xti, pair) != ReadResult::Record) {
                result.status = Status::IoFail("cannot read " + *xtiName);
                return result;
            }
        }
        if (!(overlap.joined(m.destination, pair) == pair)) changes = true;
    }
    if (!changes) return result;

    // The name the destination's file has is kept. Without one, the new name is made from the
    // .inf's name as the area spells it, or from packetId when no .inf is found.
    std::string name = xtiName.value_or("");
    if (name.empty()) {
        const auto inf = FindAreaFile(destinationArea, packetId + ".inf");
        name = NewPacketFileName(inf.value_or(packetId + ".inf"), ".xti");
    }
    // The first pass left the file wherever its last seek and read ended; the second must start
    // from the first pair.
    if (xtiName && !xti.seek(0)) {
        result.status = Status::IoFail("cannot read " + *xtiName);
        return result;
    }
    OutputFile out(outputArea / name, OutputFile::Mode::Create);
    bool spent = !xtiName;
    // The output gets one pair for each of messages, whatever the old file's length: missing pairs
    // are filled with zeros and pairs beyond the count are dropped. An output gone bad ends the
    // loop and is left for close() to tell.
    for (std::int64_t i = 0; i < messages && out.ok(); ++i) {
        XtiRecord pair;
        if (!spent) {
            const ReadResult read = ReadXtiRecord(xti, pair);
            if (read == ReadResult::Failed) {
                result.status = Status::IoFail("cannot read " + *xtiName);
                return result;
            }
            if (read == ReadResult::EndOfFile) {
                spent = true;
                // Set to zeros afresh, so that nothing of a partial last pair reaches the output.
                pair = XtiRecord{};
            }
        }
        // Messages past the old file's end go through joined() too, as the source may have flags
        // for them.
        if (Status written = WriteXtiRecord(out, overlap.joined(i, pair)); !written) {
            result.status = written;
            return result;
        }
    }
    if (Status closed = out.close(); !closed) {
        result.status = closed;
        return result;
    }
    // Set only after a good close, so a name here means that the file is complete.
    result.written = name;
    return result;
}

}  // namespace velmora
