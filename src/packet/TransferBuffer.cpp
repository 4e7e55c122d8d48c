// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/TransferBuffer.h"

namespace velmora {

// Both files advance as the pieces move, so a failure leaves the earlier pieces in the output.
// With n = 100000 the pieces are 65400 and 34600 bytes.
Status TransferBuffer::copy(InputFile& in, OutputFile& out, std::uint64_t n) {
    while (n > 0) {
        const auto piece = static_cast<std::size_t>(n > kTransferBufferSize ? kTransferBufferSize : n);
        if (in.read(bytes_.data(), piece) != piece) {
            // failed() separates a read error from an early end.
            return Status::Fail(in.failed() ? "cannot read " + in.path().string()
                                            : in.path().string() + " ends too soon");
        }
        if (Status written = out.write(bytes_.data(), piece); !written) return written;
        n -= piece;
    }
    return Status::Ok();
}

}  // namespace velmora
