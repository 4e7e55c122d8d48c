// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one zero-filled buffer through which message texts are copied, at most
// kTransferBufferSize bytes at a time. One per operation, never one per message.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/InputFile.h"
#include "base/OutputFile.h"

namespace velmora {

inline constexpr std::size_t kTransferBufferSize = 65400;

class TransferBuffer {
public:
    TransferBuffer() : bytes_(kTransferBufferSize, 0) {}
    std::uint8_t* data() { return bytes_.data(); }
    static constexpr std::size_t size() { return kTransferBufferSize; }

    // Copies n bytes from the input's position to the output in pieces of at most
    // kTransferBufferSize bytes. A failure when a read failed or came short (Input, naming
    // the input file) or a write failed (the write's failure).
    Status copy(InputFile& in, OutputFile& out, std::uint64_t n);

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace velmora
