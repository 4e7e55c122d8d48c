// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a packet's message texts are read from: the .dat file, or its member inflated straight
// from the archive (which can only go forward).

#include <cstdint>

#include "base/OutputFile.h"
#include "base/Status.h"
#include "base/TransferBuffer.h"

namespace velmora {

class TextSource {
public:
    virtual ~TextSource() = default;

    // The texts' length in bytes.
    virtual std::uint64_t size() const = 0;
    // Copies the length bytes at offset to out through buffer. A failure of out is out's;
    // any other names the texts: damaged, unreadable, or (for a source that only goes
    // forward) an offset behind one already read.
    virtual Status copy(std::uint64_t offset, std::uint64_t length, OutputFile& out,
                        TransferBuffer& buffer) = 0;
};

}  // namespace velmora
