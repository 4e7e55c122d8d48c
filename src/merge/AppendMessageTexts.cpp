// SPDX-License-Identifier: GPL-3.0-or-later
#include "merge/AppendMessageTexts.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace velmora {

Status AppendMessageTexts(const std::filesystem::path& sourceDat,
                          const std::filesystem::path& destinationDat, TransferBuffer& buffer,
                          const std::vector<SourceOverlap::Span>& cuts) {
    InputFile in(sourceDat);
    if (!in.isOpen()) return Status::Fail("cannot open " + sourceDat.string());
    OutputFile out(destinationDat, OutputFile::Mode::Append);
    if (!out.isOpen()) return Status::Fail("cannot open " + destinationDat.string());
    const std::uint64_t size = in.size();
    Status copied = Status::Ok();
    // Source offset up to which bytes are copied or skipped. With size 100 and cuts {10,5} and
    // {40,20}, the copies are 0-9, 15-39 and 60-99.
    std::uint64_t at = 0;
    for (const auto& cut : cuts) {
        if (cut.offset >= size) break;
        // Unsigned: a cut starting before the end of the previous one would wrap this to a huge
        // count.
        copied = buffer.copy(in, out, cut.offset - at);
        if (!copied) break;
        // Held to size, so that a cut running past the end leaves the last copy 0 bytes, not a
        // wrapped count.
        at = std::min(cut.offset + cut.length, size);
        if (!in.seek(at)) {
            copied = Status::Fail("cannot read " + sourceDat.string());
            break;
        }
    }
    if (copied) copied = buffer.copy(in, out, size - at);
    // Closed even after a failed copy, and before success is reported, since closing can fail too.
    const Status closed = out.close();
    if (!copied && in.failed()) return Status::Fail("cannot read " + sourceDat.string());
    if (!copied || !closed) {
        return Status::IoFail("cannot append to " + destinationDat.string(), out.error());
    }
    return Status::Ok();
}

Status CutFileBack(const std::filesystem::path& file, std::uint64_t length) {
    std::error_code ec;
    // A length beyond the present size would extend the file with zeros instead.
    std::filesystem::resize_file(file, length, ec);
    if (ec) return Status::Fail("cannot cut " + file.string() + " back: " + ec.message());
    return Status::Ok();
}

}  // namespace velmora
