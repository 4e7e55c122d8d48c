// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A libzip source that deflates one file of a work area on every core: the file is cut into
// pieces of kDeflatePieceSize bytes, each deflated by one of a few worker threads (one per
// core) into a stream that ends on a byte boundary without a final block, and the streams are
// handed over in order, closed by an empty final stored block (DeflateJoint's kClosingBlock).
// Its stat gives the method as deflate, so libzip writes the bytes as they come. Memory stays
// flat: only a few pieces are in flight at a time, whatever the file's size.
//
// Only the packet's texts are ever joined to another stream later; every other file of no
// more than one piece is written the way a plain zip tool would: one stream with its own
// final block, deflated as zip -6 deflates it, or stored when that does not shrink it
// (MemberForm).

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "deflate/PieceDeflate.h"

namespace velmora {

// How a file becomes a member. Joinable: pieces closed by kClosingBlock, so that a later
// merge can append another stream to it without inflating it. Whole: one deflate stream ending
// in its own final block. Stored: the file's bytes as they are.
enum class MemberForm { Joinable, Whole, Stored };

// What a source deflated, once it has handed over its whole stream.
struct DeflatedFile {
    bool done = false;
    std::uint64_t size = 0;  // inflated
    std::uint32_t crc = 0;
    MemberForm form = MemberForm::Joinable;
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
                                std::shared_ptr<DeflatedFile> done = {},
                                MemberForm form = MemberForm::Joinable);

    // The form a file of size bytes should take when no stream will ever be joined to it:
    // Joinable for a file of more than one piece (the pieces are deflated in parallel), else
    // Whole, or Stored when deflate would not make it smaller (an empty file, say). The file
    // is read and deflated once to know; nothing when it cannot be read whole.
    static std::optional<MemberForm> FormOfLoneFile(const std::filesystem::path& file,
                                                    std::uint64_t size);
};

}  // namespace velmora
