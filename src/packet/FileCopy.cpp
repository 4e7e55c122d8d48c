// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/FileCopy.h"

#include <cerrno>
#include <utility>

#include "base/InputFile.h"
#include "base/OutputFile.h"
#include "base/TransferBuffer.h"

namespace velmora {

// Copies one file through a transfer buffer and folds a failed open, read, write or close into one
// status carrying the caller's text.
Status CopyWholeFile(const std::filesystem::path& from, const std::filesystem::path& to,
                     std::string what) {
    InputFile in;
    if (const Status opened = in.open(from); !opened) {
        return Status::IoFail(std::move(what), opened.cause() == Status::Cause::Input ? 0 : errno);
    }
    OutputFile out(to, OutputFile::Mode::Create);
    TransferBuffer buffer;
    const bool copied = out.ok() && buffer.copy(in, out, in.size()).ok();
    // close() stands first so it runs even after a failed copy; its own failure also fails the
    // copy.
    if (out.close() && copied) return Status::Ok();
    return Status::IoFail(std::move(what), out.error() != 0 ? out.error() : EIO);
}

}  // namespace velmora
