// SPDX-License-Identifier: GPL-3.0-or-later
#include "merge/JoinNewFilesLists.h"

#include <array>
#include <string>
#include <system_error>

#include "base/InputFile.h"
#include "base/OutputFile.h"

namespace velmora {
namespace {

// Streams two text lists into one output file with a separator block between them, converting line
// ends on the way. The input is taken in fixed chunks, and two flags carry the line state from one
// chunk to the next, so memory use does not grow with the length of a line. The first failure ends
// the work.
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kChunkSize = 4096;

Status writeText(OutputFile& out, std::string_view text) {
    return out.write(text.data(), text.size());
}

// Copies the list line by line, each line ended by CR LF, without holding a whole line.
Status copyLines(const std::optional<std::filesystem::path>& list, OutputFile& out) {
    std::error_code ec;
    if (!list || !std::filesystem::exists(*list, ec)) return Status::Ok();
    InputFile in(*list);
    if (!in.isOpen()) return Status::Fail("cannot open " + list->string());
    std::array<char, kChunkSize> chunk{};
    std::string converted;
    // Kept outside the chunk loop: a CR as the last byte of one chunk and its LF as the first of
    // the next still make one line end.
    bool afterCr = false;
    bool lineOpen = false;
    for (;;) {
        const auto got = in.read(chunk.data(), chunk.size());
        // Tested before the zero count, so that a failed read is not taken for the end of the
        // list.
        if (in.failed()) return Status::Fail("cannot read " + list->string());
        if (got == 0) break;
        converted.clear();
        for (std::size_t i = 0; i < got; ++i) {
            const char c = chunk[i];
            if (afterCr) {
                afterCr = false;
                if (c == '\n') continue;  // the LF of a CR LF
            }
            // The line end is written at the CR already, so a following LF adds nothing: CR CR LF
            // gives two line ends, not three.
            if (c == '\r' || c == '\n') {
                converted += kLineEnd;
                afterCr = c == '\r';
                lineOpen = false;
            } else {
                converted += c;
                lineOpen = true;
            }
        }
        if (auto s = writeText(out, converted); !s) return s;
    }
    // A list "a LF b" has b still open here and gets its CR LF; an empty list or one that ends in
    // a line end gets nothing more.
    if (lineOpen) return writeText(out, kLineEnd);  // the last line, ended by the end of the file
    return Status::Ok();
}

}  // namespace

Status JoinNewFilesLists(const std::optional<std::filesystem::path>& sourceList,
                         const std::optional<std::filesystem::path>& destinationList,
                         const std::filesystem::path& outputList) {
    OutputFile out(outputList, OutputFile::Mode::Create);
    if (!out.isOpen()) return Status::IoFail("cannot create " + outputList.string(), out.error());
    if (auto s = copyLines(sourceList, out); !s) return s;
    std::string separator;
    // The text before is empty or already ends in CR LF, so each CR LF added here makes one empty
    // line.
    for (int i = 0; i < kSeparatorBlankLines; ++i) separator += kLineEnd;
    separator += kEndOfFilesLine;
    separator += kLineEnd;
    for (int i = 0; i < kSeparatorBlankLines; ++i) separator += kLineEnd;
    if (auto s = writeText(out, separator); !s) return s;
    if (auto s = copyLines(destinationList, out); !s) return s;
    return out.close();
}

}  // namespace velmora
