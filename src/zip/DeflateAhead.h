// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file's member deflated while the file is being written, not after: the bytes are handed
// over as they are written, cut into the pieces ParallelDeflateSource would cut, deflated by
// a WorkerPool on the other cores and written, in order and closed by kClosingBlock, into a
// stream file beside it. Once the file is whole and recorded (Record), the archive writer takes
// the stream as it is (Find) instead of deflating the file again; a file that is not the one
// recorded (its inode, size or time differ) is deflated as any other.
//
// The record is a hidden scratch file of the area, like the record of where members came from:
// one that cannot be written only costs speed. The stream file is a scratch file too.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/OutputFile.h"
#include "base/Status.h"
#include "base/WorkerPool.h"
#include "deflate/PieceDeflate.h"

namespace velmora {

struct DeflatedAhead {
    std::filesystem::path stream;  // the deflate stream, closed by kClosingBlock
    std::uint64_t size = 0;        // inflated
    std::uint32_t crc = 0;
    std::uint64_t compressed = 0;  // the stream's length
};

class DeflateAhead {
public:
    // The stream goes to a new scratch file in folder.
    explicit DeflateAhead(const std::filesystem::path& folder);
    ~DeflateAhead();
    DeflateAhead(const DeflateAhead&) = delete;
    DeflateAhead& operator=(const DeflateAhead&) = delete;

    // The file's next bytes. A failure (the stream cannot be written) is kept for finish().
    void put(const std::uint8_t* bytes, std::size_t size);
    // The last piece deflated and the stream closed; what it holds, or why it failed (the
    // stream file is then removed). The pieces still deflating when it is called can take
    // seconds on a loaded machine: drained is told each one written, as pieces done of them.
    using Drained = std::function<void(std::uint64_t done, std::uint64_t total)>;
    Status finish(const Drained& drained = {});
    const DeflatedAhead& result() const { return result_; }

    // Records that file (a name in area) is deflated in result while it is the file it is now.
    static void Record(const std::filesystem::path& area, const std::string& file,
                       const DeflatedAhead& result);
    // The stream of file (by its exact name) while it is still the file recorded and the stream
    // is whole.
    static std::optional<DeflatedAhead> Find(const std::filesystem::path& area,
                                             const std::string& file);

private:
    void submit();
    void drain(std::size_t keep);

    std::unique_ptr<WorkerPool> pool_;
    std::deque<std::future<Piece>> pending_;
    std::vector<std::uint8_t> filling_;
    OutputFile out_;
    Status failure_ = Status::Ok();
    DeflatedAhead result_;
    unsigned inFlight_ = 2;
    bool finished_ = false;
};

}  // namespace velmora
