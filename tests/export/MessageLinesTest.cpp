// SPDX-License-Identifier: GPL-3.0-or-later
// A message text cut into lines as the readers show it, whatever pieces it is read in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/MessageLines.h"

namespace velmora {
namespace {

// The lines, each piece shown with "|" where a line goes on in another piece.
std::vector<std::string> Lines(const std::string& text, std::size_t feedBy, std::size_t maxPiece) {
    MessageLines lines(maxPiece);
    std::vector<std::string> out;
    std::string current;
    const auto sink = [&](const MessageLines::Piece& piece) {
        if (!piece.starts) current += "|";
        current += std::string(piece.bytes);
        if (piece.ends) {
            out.push_back(current);
            current.clear();
        }
    };
    for (std::size_t at = 0; at < text.size(); at += feedBy) {
        lines.feed(std::string_view(text).substr(at, feedBy), sink);
    }
    lines.finish(sink);
    return out;
}

struct LinesCase {
    std::string text;
    std::vector<std::string> lines;
};

TEST(MessageLines, EndsLinesAsTheReadersDo) {
    const LinesCase cases[] = {
        {"one\rtwo\r", {"one", "two"}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\ntwo", {"one", "two"}},
        {" lead\r", {"lead"}},  // the host's blank before the text
        {"  two\r", {" two"}},
        {"soft\x8d\nreturn\r", {"soft", "return"}},  // 0x8D before LF: a soft return
        {"cos\x8d\r", {"cos\x8d"}},                  // else the letter it stands for
        {"end\x8d", {"end\x8d"}},
        {std::string("a\0b\r", 4), {"a b"}},
        {"\r\r", {"", ""}},
        {"", {}},
    };
    for (const auto& c : cases) {
        for (const std::size_t feedBy : {std::size_t{1}, std::size_t{2}, std::size_t{64}}) {
            EXPECT_EQ(Lines(c.text, feedBy, 1024), c.lines) << c.text << " by " << feedBy;
        }
    }
}

TEST(MessageLines, CutsALongLineIntoPieces) {
    EXPECT_EQ(Lines("abcdefgh\rxy\r", 3, 3), (std::vector<std::string>{"abc|def|gh", "xy"}));
    EXPECT_EQ(Lines("abcdef", 64, 3), (std::vector<std::string>{"abc|def|"}));
}

}  // namespace
}  // namespace velmora
