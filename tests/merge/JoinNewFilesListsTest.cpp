// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "merge/JoinNewFilesLists.h"
#include "merge/MergeTestSupport.h"

namespace velmora {
namespace {

using test::ReadBytes;
using test::SeparatorBlock;
using test::WorkTree;
using test::WriteBytes;

namespace fs = std::filesystem;

// Checks the text that JoinNewFilesLists writes: the source's lines, the separator block, then the
// destination's lines. The block is written even when both lists are missing or empty. Lines may
// end in CR, LF or CR LF and come out ending in CR LF, including a last line that had no end.
TEST(JoinNewFilesLists, SourceLinesThenTheSeparatorBlockThenDestinationLines) {
    struct Case {
        const char* what;
        std::optional<std::string> source;
        std::optional<std::string> destination;
        std::string expected;
    };
    const std::string longLine(10000, 'L');
    // In "\r\n\r\nA\r\r\n" the lone CR ends the line A, and the CR LF after it ends an empty line,
    // so A is followed by one empty line. An empty file gives no lines at all, not one empty line.
    // A separator block already in the destination is carried over like other lines, so repeated
    // joins add up.
    const Case cases[] = {
        {"neither list", std::nullopt, std::nullopt, SeparatorBlock()},
        {"A and B, then C", "A\r\nB\r\n", "C\r\n", "A\r\nB\r\n" + SeparatorBlock() + "C\r\n"},
        {"only the destination's", std::nullopt, "C\r\n", SeparatorBlock() + "C\r\n"},
        {"empty files", "", "", SeparatorBlock()},
        {"CR line ends, last line unended", "A\rB", std::nullopt, "A\r\nB\r\n" + SeparatorBlock()},
        {"LF line ends", "A\nB\n", std::nullopt, "A\r\nB\r\n" + SeparatorBlock()},
        {"empty lines kept", "\r\n\r\nA\r\r\n", std::nullopt,
         "\r\n\r\nA\r\n\r\n" + SeparatorBlock()},
        {"a line longer than any buffer", longLine, std::nullopt,
         longLine + "\r\n" + SeparatorBlock()},
        {"an earlier join carried along", "N\r\n", "M\r\n" + SeparatorBlock() + "O\r\n",
         "N\r\n" + SeparatorBlock() + "M\r\n" + SeparatorBlock() + "O\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkTree w;
        if (c.source) WriteBytes(w.work1 / "NEWFILES.BW", *c.source);
        if (c.destination) WriteBytes(w.work2 / "newfiles.bw", *c.destination);
        // A list that is named but absent counts as empty.
        ASSERT_TRUE(JoinNewFilesLists(w.work1 / "NEWFILES.BW", w.work2 / "newfiles.bw",
                                      w.work3 / "newfiles.bw"));
        EXPECT_EQ(ReadBytes(w.work3 / "newfiles.bw"), c.expected);
    }
}

TEST(JoinNewFilesLists, FailsWhenAListCannotBeReadOrTheOutputWritten) {
    WorkTree w;
    fs::create_directory(w.work1 / "newfiles.bw");  // present but not readable as a file
    EXPECT_FALSE(JoinNewFilesLists(w.work1 / "newfiles.bw", std::nullopt, w.work3 / "out.bw"));
    // With no list to read, the missing output folder is what makes this call fail.
    EXPECT_FALSE(JoinNewFilesLists(std::nullopt, std::nullopt, w.work3 / "absent" / "out.bw"));
}

}  // namespace
}  // namespace velmora
