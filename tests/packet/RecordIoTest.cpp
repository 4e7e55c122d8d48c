// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "packet/RecordIo.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

TEST(RecordIo, HeaderRoundTripKeepsEveryFieldButZeroesTheTail) {
    TempDir dir;
    InfHeader header;
    for (std::size_t i = 0; i < kInfHeaderSize; ++i) {
        // The cast wraps at 256: i = 36 gives 255 and i = 37 gives 6. As 7 is odd, any 256 bytes
        // in a row are all different, so a shifted field would show.
        header.bytes()[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    // These must come after the pattern, which would otherwise overwrite them.
    for (std::size_t i = 0; i < kKeywordCount; ++i) {
        header.setKeyword(i, "keyword-" + std::to_string(i));
        header.setFilter(i, "filter-" + std::to_string(i * 11));
    }
    {
        OutputFile out(dir / "in.inf", OutputFile::Mode::Create);
        ASSERT_TRUE(out.write(header.bytes().data(), kInfHeaderSize));  // raw, tail included
        // Closed before the file is read back, so that all of its bytes have been written out.
        ASSERT_TRUE(out.close());
    }
    InputFile in(dir / "in.inf");
    InfHeader read;
    ASSERT_EQ(ReadInfHeader(in, read), ReadResult::Record);
    {
        OutputFile out(dir / "out.inf", OutputFile::Mode::Create);
        ASSERT_TRUE(WriteInfHeader(out, read));
        ASSERT_TRUE(out.close());
    }
    const auto original = ReadBytes(dir / "in.inf");
    const auto written = ReadBytes(dir / "out.inf");
    ASSERT_EQ(written.size(), kInfHeaderSize);
    // Everything before the tail must come back byte for byte; the tail held the pattern on disk
    // and must be zeros after the rewrite.
    EXPECT_EQ(written.substr(0, InfHeader::Offset::reservedTail),
              original.substr(0, InfHeader::Offset::reservedTail));
    EXPECT_EQ(written.substr(InfHeader::Offset::reservedTail), std::string(kReservedTailSize, '\0'));
    for (std::size_t i = 0; i < kKeywordCount; ++i) {
        EXPECT_EQ(read.keyword(i), "keyword-" + std::to_string(i));
        EXPECT_EQ(read.filter(i), "filter-" + std::to_string(i * 11));
    }
}

TEST(RecordIo, EndOfFileComesBeforeAPartialRecord) {
    TempDir dir;
    struct Case { const char* what; std::size_t size; int areas; int mixes; };
    // 1350 is a header of 1230, one area of 80 and 40 bytes left over, which do not count as a
    // record. With 1229 bytes even the header is incomplete.
    for (const auto& c : {Case{"header only", 1230, 0, 0}, Case{"one area", 1310, 1, 0},
                          Case{"area and a half", 1350, 1, 2}, Case{"empty", 0, -1, 0},
                          Case{"short header", 1229, -1, 87}}) {
        WriteBytes(dir / "f", std::string(c.size, 'x'));
        InputFile in(dir / "f");
        InfHeader h;
        const auto first = ReadInfHeader(in, h);
        // Stays at -1 when no header could be read, which tells that case from a header without
        // areas.
        int areas = -1;
        if (first == ReadResult::Record) {
            areas = 0;
            InfAreaRecord a;
            while (ReadAreaRecord(in, a) == ReadResult::Record) ++areas;
        }
        EXPECT_EQ(areas, c.areas) << c.what;

        // Opened anew to start at the first byte, since the reads above have moved on in the other
        // one.
        InputFile again(dir / "f");
        MixRecord m;
        int mixes = 0;
        while (ReadMixRecord(again, m) == ReadResult::Record) ++mixes;
        // The division drops the remainder: 1350 / 14 is 96, with 6 bytes over.
        EXPECT_EQ(mixes, static_cast<int>(c.size / kMixRecordSize)) << c.what;
    }
}

TEST(RecordIo, RecordFieldsLandAtTheirOffsets) {
    FtiRecord f;
    f.setTextOffset(0x01020304);
    f.setTextLength(500);
    f.setMessageNumber(0x1234);
    EXPECT_EQ(f.bytes()[170], 0x04);
    EXPECT_EQ(f.bytes()[173], 0x01);
    // 500 is 0x01F4, so its lowest byte is F4.
    EXPECT_EQ(f.bytes()[174], 0xF4);
    EXPECT_EQ(f.bytes()[164], 0x34);
    EXPECT_EQ(f.textLength(), 500);
    MixRecord m;
    m.setAreaNumber("105");
    m.setTotalMessages(3);
    m.setFtiOffset(930);
    // The number comes back at its full width of six, zero padding included. The explicit length
    // is needed because a view of a plain literal would end at the first zero.
    EXPECT_EQ(m.areaNumber(), std::string_view("105\0\0\0", 6));
    EXPECT_EQ(m.bytes()[6], 3);
    EXPECT_EQ(m.ftiOffset(), 930);
}

TEST(RecordIo, FailedReadIsNotEndOfFile) {
    InputFile missing("/nonexistent/velmora/file");
    MixRecord m;
    // A file that could not be opened must not look like one that has run out of records, or a
    // reading loop would take it for empty.
    EXPECT_EQ(ReadMixRecord(missing, m), ReadResult::Failed);
}

}  // namespace
}  // namespace velmora
