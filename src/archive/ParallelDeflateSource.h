// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A libzip source that deflates one file of a work area on every core: the file is cut into
// pieces of kDeflatePieceSize bytes, each deflated by one of a few worker threads (one per
// core) into a stream that ends on a byte boundary without a final block, and the streams are
// handed over in order, closed by an empty final stored block (DeflateJoint's kClosingBlock).
// Its stat gives the method as deflate, so libzip writes the bytes as they come. Memory stays
// flat: only a few pieces are in flight at a time, whatever the file's size.

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>

namespace velmora {

// About 1 MiB: big enough that a piece's fresh start costs nothing to speak of in size,
// small enough that a few in flight keep memory low.
inline constexpr std::size_t kDeflatePieceSize = std::size_t{1} << 20;
static_assert(kDeflatePieceSize == 1048576);
// libdeflate's level 5: on packet texts about 1 % bigger than zlib's level 6 and a quarter
// faster than its own level 6 (level 4 is 3 % bigger).
inline constexpr int kFastDeflateLevel = 5;
static_assert(kFastDeflateLevel >= 1 && kFastDeflateLevel <= 12);

// What a source deflated, once it has handed over its whole stream.
struct DeflatedFile {
    bool done = false;
    std::uint64_t size = 0;  // inflated
    std::uint32_t crc = 0;
};

class ParallelDeflateSource {
public:
    // A source owned by the archive, or nullptr (the archive's error says why), for a file of
    // size bytes modified at modified: a file that is then found shorter or longer fails the
    // read. read is told of every byte of the file taken; done, when given, is filled in
    // once the stream is complete.
    static zip_source_t* Create(zip_t* archive, const std::filesystem::path& file,
                                std::uint64_t size, std::time_t modified,
                                std::function<void(std::uint64_t)> read,
                                std::shared_ptr<DeflatedFile> done = {});
};

}  // namespace velmora
