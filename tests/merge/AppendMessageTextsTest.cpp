// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "merge/AppendMessageTexts.h"
#include "merge/MergeTestSupport.h"
#include "base/FaultInjector.h"

namespace velmora {
namespace {

using test::ReadBytes;
using test::WorkTree;
using test::WriteBytes;

// Checks that AppendMessageTexts puts the source's bytes unchanged behind what the destination
// already holds, and that CutFileBack restores the old length after an append has failed midway.
// Pattern supplies the contents: i * 31 alone would repeat every 256 bytes, while i / 997 shifts
// the values as the file grows, so a piece written twice or out of place shows in the comparison.
std::string Pattern(std::size_t n, int seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 31 + seed * 7 + i / 997) & 0xFF);
    return s;
}

TEST(AppendMessageTexts, AppendsTheWholeSourceByteForByteAroundThePieceSize) {
    const std::size_t piece = kTransferBufferSize;
    TransferBuffer buffer;  // one buffer serves every append
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, piece - 1, piece, piece + 1, 2 * piece, 2 * piece + 1}) {
        SCOPED_TRACE(size);
        WorkTree w;
        const auto destination = Pattern(500, 1);
        const auto source = Pattern(size, 2);
        WriteBytes(w.work2 / "kestrove.dat", destination);
        WriteBytes(w.work1 / "kestrove.dat", source);
        ASSERT_TRUE(AppendMessageTexts(w.work1 / "kestrove.dat", w.work2 / "kestrove.dat", buffer));
        const auto result = ReadBytes(w.work2 / "kestrove.dat");
        ASSERT_EQ(result.size(), 500 + size);
        EXPECT_TRUE(result == destination + source);
    }
}

TEST(AppendMessageTexts, AFailedAppendIsUndoneByCuttingTheFileBack) {
    WorkTree w;
    const auto destination = Pattern(500, 3);
    WriteBytes(w.work2 / "kestrove.dat", destination);
    WriteBytes(w.work1 / "kestrove.dat", Pattern(3 * kTransferBufferSize, 4));
    TransferBuffer buffer;
    // The first piece is already in the destination when this read fails, so the file has grown
    // past its 500 bytes. AppendMessageTexts leaves it that way; the caller has to note the old
    // length beforehand and pass it to CutFileBack.
    FaultInjector::arm(FaultPoint::Read, 2);  // the second 64 KiB read of the source
    const auto status =
        AppendMessageTexts(w.work1 / "kestrove.dat", w.work2 / "kestrove.dat", buffer);
    FaultInjector::disarm();
    EXPECT_FALSE(status);
    EXPECT_GT(ReadBytes(w.work2 / "kestrove.dat").size(), destination.size()) << "partly written";
    ASSERT_TRUE(CutFileBack(w.work2 / "kestrove.dat", destination.size()));
    EXPECT_EQ(ReadBytes(w.work2 / "kestrove.dat"), destination);

    EXPECT_FALSE(AppendMessageTexts(w.work1 / "absent.dat", w.work2 / "kestrove.dat", buffer));
    EXPECT_FALSE(AppendMessageTexts(w.work1 / "kestrove.dat", w.work2 / "absent.dat", buffer));
    // Cutting a missing file fails even when the wanted length is 0.
    EXPECT_FALSE(CutFileBack(w.work2 / "absent.dat", 0));
}

}  // namespace
}  // namespace velmora
