// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces a big file is deflated in follow one another: any run of them, closed by
// kClosingBlock, is one stream holding their inputs in order, each piece telling its own
// length and CRC-32. zip -6's deflate gives a whole stream, or one another can follow, and
// nothing for a file it cannot shrink.

#include "deflate/PieceDeflate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deflate/Crc32.h"
#include "deflate/DeflateJoint.h"
#include "support/DeflateStreams.h"

namespace velmora {
namespace {

using namespace deflate_streams;  // NOLINT: the test's vocabulary

TEST(PieceDeflate, PiecesClosedByTheClosingBlockAreOneStream) {
    const std::vector<std::string> inputs = {Text(kDeflatePieceSize, 1), Noise(1000, 2), "",
                                             Text(kDeflatePieceSize / 3, 3),
                                             std::string(kDeflatePieceSize, 'x')};
    Bytes stream;
    std::string whole;
    for (const auto& input : inputs) {
        const Piece piece = DeflatePiece(ToBytes(input));
        ASSERT_TRUE(piece.good) << input.size() << " bytes";
        EXPECT_EQ(piece.size, input.size());
        EXPECT_EQ(piece.crc, Crc32(0, input.data(), input.size()));
        // On its own, closed, it holds its input.
        Bytes alone = piece.bytes;
        alone.insert(alone.end(), kClosingBlock.begin(), kClosingBlock.end());
        EXPECT_EQ(Inflated(alone), input);
        stream.insert(stream.end(), piece.bytes.begin(), piece.bytes.end());
        whole += input;
    }
    stream.insert(stream.end(), kClosingBlock.begin(), kClosingBlock.end());
    EXPECT_EQ(Inflated(stream), whole);
}

TEST(PieceDeflate, LikeZipGivesAWholeStreamOrOneToFollowOrNothing) {
    const std::string text = Text(50000, 4);
    const Bytes whole = DeflateLikeZip(ToBytes(text), false);
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(Inflated(whole), text);

    Bytes joinable = DeflateLikeZip(ToBytes(text), true);
    ASSERT_FALSE(joinable.empty());
    EXPECT_FALSE(Inflated(joinable)) << "a stream to be followed has no final block";
    joinable.insert(joinable.end(), kClosingBlock.begin(), kClosingBlock.end());
    EXPECT_EQ(Inflated(joinable), text);

    // What deflate cannot shrink is left to be stored.
    EXPECT_TRUE(DeflateLikeZip(ToBytes(Noise(4000, 5)), false).empty());
    EXPECT_TRUE(DeflateLikeZip({}, false).empty());
}

}  // namespace
}  // namespace velmora
