#include "packet/FileCopy.h"

#include <cerrno>

#include "packet/InputFile.h"
#include "packet/OutputFile.h"
#include "packet/TransferBuffer.h"

namespace velmora {

int CopyWholeFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    InputFile in(from);
    if (!in.isOpen()) return EIO;
    OutputFile out(to, OutputFile::Mode::Create);
    TransferBuffer buffer;
    const bool copied = out.ok() && buffer.copy(in, out, in.size());
    if (out.close() && copied) return 0;
    return out.error() != 0 ? out.error() : EIO;
}

}  // namespace velmora
