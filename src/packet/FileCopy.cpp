#include "packet/FileCopy.h"

#include <cerrno>
#include <utility>

#include "packet/InputFile.h"
#include "packet/OutputFile.h"
#include "packet/TransferBuffer.h"

namespace velmora {

Status CopyWholeFile(const std::filesystem::path& from, const std::filesystem::path& to,
                     std::string what) {
    InputFile in(from);
    if (!in.isOpen()) return Status::IoFail(std::move(what), EIO);
    OutputFile out(to, OutputFile::Mode::Create);
    TransferBuffer buffer;
    const bool copied = out.ok() && buffer.copy(in, out, in.size()).ok();
    if (out.close() && copied) return Status::Ok();
    return Status::IoFail(std::move(what), out.error() != 0 ? out.error() : EIO);
}

}  // namespace velmora
