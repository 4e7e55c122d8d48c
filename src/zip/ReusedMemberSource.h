// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A libzip source that hands the archive being written compressed bytes taken from other
// archives: one member copied as it is, or several deflate streams joined into one (see
// DeflateJoint). Its stat gives the method, sizes and CRC, so libzip writes the bytes as
// they come instead of compressing them again.

#include <zip.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

#include "deflate/DeflateJoint.h"

namespace velmora {

struct RawSegment {
    zip_t* archive = nullptr;  // open for reading until the new archive is closed
    zip_uint64_t index = 0;
    DeflateJoint joint;
};

struct ReusedMember {
    std::vector<RawSegment> segments;
    zip_uint16_t method = ZIP_CM_DEFLATE;
    std::uint64_t size = 0;  // inflated
    std::uint32_t crc = 0;
    std::time_t modified = 0;

    std::uint64_t compressedSize() const;
};

class ReusedMemberSource {
public:
    // A source owned by the archive, or nullptr (the archive's error says why). written is
    // told of every compressed byte handed over.
    static zip_source_t* Create(zip_t* archive, ReusedMember member,
                                std::function<void(std::uint64_t)> written);
};

}  // namespace velmora
