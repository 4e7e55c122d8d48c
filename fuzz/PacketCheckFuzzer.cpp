// SPDX-License-Identifier: GPL-3.0-or-later
// The soundness check and the record reads on arbitrary member bytes. The check's verdict is
// held against MemoryPacket's own reading of the same bytes, and every member is read back
// record by record as the engines read it.

#include <cstdint>
#include <cstring>
#include <string>

#include "Expect.h"
#include "FuzzInput.h"
#include "MemoryPacket.h"
#include "PacketFiles.h"
#include "Scratch.h"
#include "packet/PacketCheck.h"
#include "packet/RecordIo.h"

namespace velmora::fuzz {
namespace {

namespace fs = std::filesystem;

// Reads the whole member with one record operation: as many records as the file holds whole,
// then the end of the file (a partial record is never delivered).
template <typename Record, typename ReadOne>
void ReadThrough(const fs::path& file, std::size_t fileSize, ReadOne readOne) {
    InputFile in(file);
    VELMORA_EXPECT(in.isOpen(), "a member written could not be opened");
    Record record;
    std::size_t records = 0;
    ReadResult got;
    while ((got = readOne(in, record)) == ReadResult::Record) ++records;
    // The loop stops at anything but a whole record, so a failed read has to be told apart from
    // the end of the file here.
    VELMORA_EXPECT(got == ReadResult::EndOfFile, "a plain file failed to read");
    // The division drops a partial record at the end: with 186-byte records, a 400-byte file must
    // give exactly 2.
    VELMORA_EXPECT(records == fileSize / Record::kSize, "whole records were lost or invented");
}

// Reads the header into its fields, writes them to a second file and compares the bytes, so a
// field lost or altered on the way shows. A file too short for a header ends the test early.
void CheckHeaderRoundTrip(const fs::path& file, const std::string& inf) {
    InputFile in(file);
    InfHeader header;
    if (ReadInfHeader(in, header) != ReadResult::Record) {
        VELMORA_EXPECT(inf.size() < kInfHeaderSize, "a whole header was not read");
        return;
    }
    const auto copy = file.parent_path() / "copy.inf";
    OutputFile out(copy, OutputFile::Mode::Create);
    // The copy is closed before it is read back, so that all its bytes are in the file.
    VELMORA_EXPECT(WriteInfHeader(out, header) && out.close(), "the header could not be written");
    const std::string written = Scratch::ReadFile(copy);
    std::string expected = inf.substr(0, kInfHeaderSize);
    // The reserved tail must come out as zeros whatever the input held there; the other header
    // bytes must come back as they were.
    std::memset(expected.data() + InfHeader::Offset::reservedTail, 0, kReservedTailSize);
    VELMORA_EXPECT(written == expected, "a header read and written again changed");
    fs::remove(copy);
}

}  // namespace
}  // namespace velmora::fuzz

// A broken expectation ends the process, so later steps can build on earlier ones: the .fti is
// walked against the model only after the check and the model have agreed on the packet.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    using namespace velmora::fuzz;
    const FuzzInput input(data, size);
    // Bit 0 is inverted: an input without option bytes, where option(0) is 0, runs with withXti on
    // and capitals off.
    const bool withXti = (input.option(0) & 1) == 0;
    const bool capitals = (input.option(0) & 2) != 0;
    const PacketBytes bytes = PacketFiles::FromInput(input, 0, withXti);
    const auto folder = Scratch::Fresh("packet");
    PacketFiles::Write(bytes, folder, capitals);

    // The id is spelled Kestrove here and KESTROVE in the lookup below, so both calls have to find
    // the same members whatever the case.
    const PacketCheckResult result = CheckPacket(folder, "Kestrove");
    const MemoryPacket model(bytes);
    // A packet without an .xti still counts as complete.
    const bool complete = bytes.inf && bytes.mix && bytes.fti && bytes.dat;
    VELMORA_EXPECT(!result.has(PacketFaultKind::UnreadableMember), "a plain file was unreadable");
    VELMORA_EXPECT(result.has(PacketFaultKind::MissingMember) == !complete,
                   "a missing member was not told, or one present was called missing");
    if (bytes.mix) {
        // The model counts whole .mix records only, and the check must give the same number even
        // when the .mix is cut or another member is missing.
        VELMORA_EXPECT(result.messageCount == model.announced(), "the message count is wrong");
        VELMORA_EXPECT(
            result.has(PacketFaultKind::PartialMixRecord) == (bytes.mix->size() % 14 != 0),
            "a partial .mix record was misjudged");
    }
    VELMORA_EXPECT(result.blocksEngines() == !model.takeable(),
                   "the check lets a damaged packet through or refuses a sound one");
    VELMORA_EXPECT(
        result.has(PacketFaultKind::OddXtiLength) == (bytes.xti && bytes.xti->size() % 2 != 0),
        "an odd .xti was misjudged");
    VELMORA_EXPECT(
        result.sound() == result.faults.empty() && result.summary().empty() == result.sound(),
        "the summary does not match the faults");

    // The record reads, as the engines use them.
    const auto members = LocatePacketMembers(folder, "KESTROVE");
    if (bytes.inf) {
        CheckHeaderRoundTrip(*members.inf, *bytes.inf);
        if (bytes.inf->size() >= kInfHeaderSize) {
            // The header is read first because the area records follow it in the same file. Bytes
            // after the last whole area must not count as one.
            InputFile in(*members.inf);
            InfHeader header;
            VELMORA_EXPECT(ReadInfHeader(in, header) == ReadResult::Record, "header lost");
            InfAreaRecord area;
            std::size_t areas = 0;
            while (ReadAreaRecord(in, area) == ReadResult::Record) ++areas;
            VELMORA_EXPECT(areas == (bytes.inf->size() - kInfHeaderSize) / kInfAreaRecordSize,
                           "area records lost or invented");
        }
    }
    if (bytes.mix) {
        ReadThrough<MixRecord>(*members.mix, bytes.mix->size(), ReadMixRecord);
    }
    if (bytes.fti) {
        ReadThrough<FtiRecord>(*members.fti, bytes.fti->size(), ReadFtiRecord);
    }
    if (bytes.xti) {
        ReadThrough<XtiRecord>(*members.xti, bytes.xti->size(), ReadXtiRecord);
    }
    // A packet the check passes is read by the engines through textOffset and textLength: they
    // must decode to what MemoryPacket found.
    if (!result.blocksEngines()) {
        InputFile fti(*members.fti);
        FtiRecord record;
        // The model lists messages in .fti order, so record k of the file is its message k. The
        // list is complete here because the packet was found takeable.
        for (std::size_t k = 0; k < model.messages().size(); ++k) {
            VELMORA_EXPECT(ReadFtiRecord(fti, record) == ReadResult::Record, "message lost");
            const auto& expected = model.messages()[k];
            // The signs are tested first, since a negative value cast to an unsigned type would
            // become a huge number. The .dat can be dereferenced because a takeable packet has
            // one.
            VELMORA_EXPECT(
                record.textLength() >= 0 && record.textOffset() >= 0 &&
                    static_cast<std::size_t>(record.textLength()) == expected.text.size() &&
                    static_cast<std::uint64_t>(record.textOffset()) +
                            static_cast<std::uint64_t>(record.textLength()) <=
                        bytes.dat->size(),
                "a text the check passed lies outside the .dat");
        }
    }
    return 0;
}
