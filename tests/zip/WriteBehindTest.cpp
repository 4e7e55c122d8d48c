// SPDX-License-Identifier: GPL-3.0-or-later
// What is handed to the write behind reaches the file whole and in order, whatever the pieces'
// sizes against its buffers; a write that fails stops it and is told, never waited on forever.

#include "zip/WriteBehind.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/FaultInjector.h"
#include "base/OutputFile.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

// Feeds WriteBehind pieces of chosen sizes and compares the file read back with what was put in,
// then makes the first write fail to see that put and finish both report it. In both tests the
// OutputFile is declared first and outlives the WriteBehind that writes to it.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(WriteBehind, WritesWhatItIsGivenInOrder) {
    const std::size_t kBuffer = kWriteBehindBuffer;
    // The sizes sit around the edge of one buffer: filled by two pieces, filled exactly, overrun
    // by one byte. The last run has a piece longer than three full sets of buffers, and the empty
    // run must leave an empty file.
    const std::vector<std::vector<std::size_t>> runs = {
        {},
        {1},
        {kBuffer - 1, 1},
        {kBuffer},
        {kBuffer + 1, 3},
        {7, kBuffer * kWriteBehindBuffers * 3 + 5, 11},
    };
    for (const auto& pieces : runs) {
        test::TempDir dir;
        const auto path = dir.path() / "out";
        std::string expected;
        {
            OutputFile out(path, OutputFile::Mode::Create);
            WriteBehind behind(out);
            // Counts on across pieces, so after a piece of 7 ending in 'g' the next starts at 'h',
            // and swapped pieces show.
            unsigned seed = 0;
            for (const std::size_t size : pieces) {
                std::string piece(size, '\0');
                for (auto& c : piece) c = static_cast<char>('a' + seed++ % 26);
                ASSERT_TRUE(behind.put(reinterpret_cast<const std::uint8_t*>(piece.data()), size));
                expected += piece;
            }
            ASSERT_TRUE(behind.finish());
            ASSERT_TRUE(out.close());
        }
        EXPECT_TRUE(ReadAll(path) == expected) << pieces.size() << " pieces";
    }
}

TEST(WriteBehind, AFailedWriteIsToldAndStopsIt) {
    test::TempDir dir;
    OutputFile out(dir.path() / "out", OutputFile::Mode::Create);
    FaultInjector::arm(FaultPoint::Write, 1);
    bool taken = true;
    {
        WriteBehind behind(out);
        const std::vector<std::uint8_t> piece(kWriteBehindBuffer, 'x');
        // A put may still succeed before the failure is noticed, so puts go on until one is
        // refused, with 64 as the limit that keeps the loop finite.
        for (int i = 0; i < 64 && taken; ++i) taken = behind.put(piece.data(), piece.size());
        EXPECT_FALSE(behind.finish());
    }
    FaultInjector::disarm();
    EXPECT_FALSE(taken) << "it went on taking bytes after the write failed";
}

}  // namespace
}  // namespace velmora
