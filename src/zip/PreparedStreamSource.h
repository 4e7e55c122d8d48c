// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A libzip source that hands the archive being written a deflate stream made before the
// archive was (DeflateAhead), as it is. Its stat gives the method as deflate, so libzip writes
// the bytes as they come.

#include <zip.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>

#include "zip/DeflateAhead.h"
#include "zip/ParallelDeflateSource.h"

namespace velmora {

class PreparedStreamSource {
public:
    // A source owned by the archive, or nullptr (the archive's error says why). read is told
    // of every byte of the stream handed over; done is filled in once the stream is complete,
    // as ParallelDeflateSource fills it.
    static zip_source_t* Create(zip_t* archive, const DeflatedAhead& stream, std::time_t modified,
                                std::function<void(std::uint64_t)> read,
                                std::shared_ptr<DeflatedFile> done);
};

}  // namespace velmora
