#include "packet/TransferBuffer.h"

namespace velmora {

bool TransferBuffer::copy(InputFile& in, OutputFile& out, std::uint64_t n) {
    while (n > 0) {
        const auto piece = static_cast<std::size_t>(n > kTransferBufferSize ? kTransferBufferSize : n);
        if (in.read(bytes_.data(), piece) != piece) return false;
        if (!out.write(bytes_.data(), piece)) return false;
        n -= piece;
    }
    return true;
}

}  // namespace velmora
