// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/DeflateAhead.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <new>
#include <sstream>
#include <utility>

#include "base/AreaFiles.h"
#include "base/RecordFile.h"
#include "base/WorkerPool.h"
#include "deflate/Crc32.h"
#include "deflate/DeflateJoint.h"
#include "zip/MemberManifest.h"
#include "zip/ParallelDeflateSource.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

// Deflates a file's bytes on a worker pool while the caller is still handing them over. put cuts
// them into pieces of kDeflatePieceSize, submit queues each one, and drain waits for the oldest
// and appends it, so the stream keeps the input's order although pieces may finish in another. The
// caller's thread does all the writing. finish must come before Record, which ties the stream to
// the file for a later Find. failure_ tests true while nothing has failed.
const std::string kRecordName = std::string(kScratchPrefix) + "ahead";
constexpr std::string_view kHeading = "velmora ahead 1";

}  // namespace

DeflateAhead::DeflateAhead(const fs::path& folder) {
    const auto stream = MakeScratchFile(folder, ".deflate");
    if (!stream) {
        failure_ = Status::IoFail("cannot create a file in " + folder.string(), errno);
        return;
    }
    result_.stream = *stream;
    if (Status opened = out_.open(*stream, OutputFile::Mode::Create); !opened) {
        failure_ = opened;
        return;
    }
    const unsigned threads = PoolThreads();
    pool_ = std::make_unique<WorkerPool>(Work::Deflate, threads);
    // Bounds the memory held in pieces: submit drains down to inFlight_ - 1. With 4 threads this
    // is 5, so queueing a fifth piece waits until the oldest is written.
    inFlight_ = threads + 1;
}

DeflateAhead::~DeflateAhead() {
    pending_.clear();
    pool_.reset();
    // Without finish the stream has no closing block and is of no use, so it goes. After finish it
    // is either wanted or already removed.
    if (!finished_ && !result_.stream.empty()) {
        static_cast<void>(out_.close());
        RemoveQuietly(result_.stream);
    }
}

void DeflateAhead::put(const std::uint8_t* bytes, std::size_t size) {
    if (!failure_ || finished_) return;
    result_.crc = Crc32(result_.crc, bytes, size);
    result_.size += size;
    while (size > 0) {
        // Takes no more than the current piece still lacks. If it lacks 10 bytes and 25 arrive, 10
        // complete and submit it, and 15 start the next.
        const std::size_t n = std::min(size, kDeflatePieceSize - filling_.size());
        filling_.insert(filling_.end(), bytes, bytes + n);
        bytes += n;
        size -= n;
        if (filling_.size() == kDeflatePieceSize) submit();
    }
}

void DeflateAhead::submit() {
    if (filling_.empty()) return;
    // The task owns its input, so it needs nothing from this object while it runs.
    pending_.push_back(pool_->submit(
        [input = std::move(filling_)]() mutable { return DeflatePiece(std::move(input)); }));
    filling_ = {};
    drain(inFlight_ - 1);
}

void DeflateAhead::drain(std::size_t keep) {
    while (failure_ && pending_.size() > keep) {
        Piece piece;
        try {
            // Blocks until the oldest piece is done and rethrows what its task threw; only a lack
            // of memory is caught here.
            piece = pending_.front().get();
        } catch (const std::bad_alloc&) {
        }
        pending_.pop_front();
        if (!piece.good) {
            failure_ = Status::IoFail("cannot deflate " + result_.stream.string());
        } else if (Status written = out_.write(piece.bytes.data(), piece.bytes.size()); !written) {
            failure_ = written;
        } else {
            result_.compressed += piece.bytes.size();
        }
    }
}

Status DeflateAhead::finish(const Drained& drained) {
    if (finished_) return failure_;
    if (failure_) submit();
    const std::uint64_t total = pending_.size();
    if (drained) drained(0, total);
    // One piece at a time, so that drained hears of each: for 3 pieces it gets 0, 1, 2 and 3 of 3.
    // A failure ends the loop early.
    while (failure_ && !pending_.empty()) {
        drain(pending_.size() - 1);
        if (drained) drained(total - pending_.size(), total);
    }
    drain(0);
    if (failure_) {
        if (Status written = out_.write(kClosingBlock.data(), kClosingBlock.size()); !written) {
            failure_ = written;
        } else {
            // Counted as well, because Find compares this total with the stream file's length.
            result_.compressed += kClosingBlock.size();
        }
    }
    // Closed even after a failure, but an earlier failure is the one reported.
    if (Status closed = out_.close(); failure_ && !closed) failure_ = closed;
    finished_ = true;
    pending_.clear();
    pool_.reset();
    if (!failure_) RemoveQuietly(result_.stream);
    return failure_;
}

void DeflateAhead::Record(const fs::path& area, const std::string& file,
                          const DeflatedAhead& result) {
    // A file of one piece is deflated as zip would, not in pieces: it is left to the writer.
    if (result.size <= kDeflatePieceSize) return;
    const auto now = MemberManifest::Identify(area / file);
    // A file whose length differs from the bytes deflated is not what the stream holds, so nothing
    // is recorded.
    if (!now || now->size != result.size) return;
    std::ostringstream out;
    out << kHeading << '\n'
        << now->inode << ' ' << now->size << ' ' << now->modifiedNs << ' ' << result.crc << ' '
        << result.compressed;
    PutRecordField(out, file);
    PutRecordField(out, result.stream.string());
    out << '\n';
    static_cast<void>(WriteRecordFile(area / kRecordName, out.str()));
}

std::optional<DeflatedAhead> DeflateAhead::Find(const fs::path& area, const std::string& file) {
    std::ifstream in(area / kRecordName, std::ios::binary);
    std::string heading;
    if (!std::getline(in, heading) || heading != kHeading) return std::nullopt;
    FileOrigin recorded;
    DeflatedAhead found;
    std::string name;
    std::string stream;
    // The fields are read in the order Record writes them; the two must change together.
    if (!(in >> recorded.inode >> recorded.size >> recorded.modifiedNs >> found.crc >>
          found.compressed) ||
        !GetRecordField(in, name) || !GetRecordField(in, stream) || name != file) {
        return std::nullopt;
    }
    const auto now = MemberManifest::Identify(area / file);
    if (!now || now->inode != recorded.inode || now->size != recorded.size ||
        now->modifiedNs != recorded.modifiedNs) {
        return std::nullopt;
    }
    std::error_code ec;
    // A stream cut short or gone is refused here, and the file is then deflated afresh.
    if (fs::file_size(stream, ec) != found.compressed || ec) return std::nullopt;
    found.stream = stream;
    found.size = recorded.size;
    return found;
}

}  // namespace velmora
