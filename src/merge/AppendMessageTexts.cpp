// SPDX-License-Identifier: GPL-3.0-or-later
#include "merge/AppendMessageTexts.h"

#include <string>
#include <system_error>

namespace velmora {

// Copies one file behind the end of another through the caller's buffer, and shortens a file to a
// given length to undo this. The former length is not recorded here, so the caller must note it
// before appending.
Status AppendMessageTexts(const std::filesystem::path& sourceDat,
                          const std::filesystem::path& destinationDat, TransferBuffer& buffer) {
    InputFile in(sourceDat);
    if (!in.isOpen()) return Status::Fail("cannot open " + sourceDat.string());
    OutputFile out(destinationDat, OutputFile::Mode::Append);
    if (!out.isOpen()) return Status::Fail("cannot open " + destinationDat.string());
    const Status copied = buffer.copy(in, out, in.size());
    // Closed before either result is judged, so that an error first reported on closing still
    // counts.
    const Status closed = out.close();
    // A failed copy alone does not tell which side broke; the input's own state does.
    if (!copied && in.failed()) return Status::Fail("cannot read " + sourceDat.string());
    if (!copied || !closed) {
        return Status::IoFail("cannot append to " + destinationDat.string(), out.error());
    }
    return Status::Ok();
}

Status CutFileBack(const std::filesystem::path& file, std::uint64_t length) {
    std::error_code ec;
    std::filesystem::resize_file(file, length, ec);
    if (ec) return Status::Fail("cannot cut " + file.string() + " back: " + ec.message());
    return Status::Ok();
}

}  // namespace velmora
