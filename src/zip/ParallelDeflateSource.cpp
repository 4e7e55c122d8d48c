// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/ParallelDeflateSource.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "base/InputFile.h"
#include "base/WorkerPool.h"
#include "deflate/Crc32.h"
#include "deflate/DeflateBlockWalker.h"
#include "deflate/DeflateJoint.h"
#include "deflate/PieceDeflate.h"
#include "zip/ZipCallbackGuard.h"

namespace velmora {
namespace {

// The only piece of a file: stored as it is, or deflated as zip -6 would.
Piece LonePiece(std::vector<std::uint8_t> input, MemberForm form) {
    Piece piece;
    piece.size = input.size();
    piece.crc = Crc32(0, input.data(), input.size());
    if (form == MemberForm::Stored) {
        piece.bytes = std::move(input);
        piece.good = true;
        return piece;
    }
    piece.bytes = DeflateLikeZip(input, form == MemberForm::Joinable);
    // A Whole file that no longer shrinks has changed since its form was chosen.
    piece.good = !piece.bytes.empty();
    return piece;
}

struct State {
    std::filesystem::path path;
    std::uint64_t size = 0;
    std::time_t modified = 0;
    std::function<void(std::uint64_t)> taking;  // told of each piece taken from the file
    std::shared_ptr<DeflatedFile> done;
    MemberForm form = MemberForm::Joinable;
    unsigned threads = 1;
    unsigned inFlight = 2;
    std::unique_ptr<WorkerPool> pool;  // made on the first piece of a file of several

    InputFile file;
    bool inputDone = false;
    std::uint64_t submitted = 0;
    std::deque<std::future<Piece>> pending;
    std::vector<std::uint8_t> current;
    std::size_t offset = 0;
    bool closed = false;    // the closing block is on its way
    bool finished = false;  // everything handed over
    std::uint64_t taken = 0;
    std::uint32_t crc = 0;
    zip_error_t error{};

    void reset() {
        pending.clear();
        file.close();
        inputDone = closed = finished = false;
        submitted = 0;
        current.clear();
        offset = 0;
        taken = 0;
        crc = 0;
    }

    // Starts deflating the next piece of the file (of the size it had when the source was
    // made), if any. False on a read failure.
    bool submit() {
        const std::uint64_t left = size - submitted;
        if (inputDone || left == 0) {
            inputDone = true;
            // Nothing more than was measured: a file that grew since is not what was counted.
            std::uint8_t extra = 0;
            return file.read(&extra, 1) == 0 && !file.failed();
        }
        std::vector<std::uint8_t> input(
            static_cast<std::size_t>(std::min<std::uint64_t>(left, kDeflatePieceSize)));
        const std::size_t got = file.read(input.data(), input.size());
        if (file.failed()) return false;
        if (got < input.size()) return false;  // cut short since: not the file we measured
        submitted += got;
        if (taking) taking(got);
        // A file of one piece gains nothing from other threads, and is short enough to be
        // deflated harder.
        if (form != MemberForm::Joinable || size <= kDeflatePieceSize) {
            pending.push_back(std::async(std::launch::deferred, LonePiece, std::move(input), form));
            return true;
        }
        if (!pool) pool = std::make_unique<WorkerPool>(Work::Deflate, threads);
        pending.push_back(pool->submit(
            [input = std::move(input)]() mutable { return DeflatePiece(std::move(input)); }));
        return true;
    }

    bool fill() {
        while (pending.size() < inFlight && !inputDone) {
            if (!submit()) return false;
        }
        return true;
    }

    zip_int64_t read(std::uint8_t* out, std::uint64_t length) {
        std::uint64_t produced = 0;
        while (produced < length && !finished) {
            if (offset < current.size()) {
                const std::uint64_t n =
                    std::min<std::uint64_t>(length - produced, current.size() - offset);
                std::copy_n(current.data() + offset, n, out + produced);
                offset += n;
                produced += n;
                continue;
            }
            if (!fill()) return fail(ZIP_ER_READ, EIO);
            if (!pending.empty()) {
                Piece piece = pending.front().get();
                pending.pop_front();
                if (!piece.good) return fail(ZIP_ER_INTERNAL, 0);
                crc = Crc32Combine(crc, piece.crc, piece.size);
                taken += piece.size;
                current = std::move(piece.bytes);
            } else if (!closed) {
                // Only a stream to be joined later needs the closing block.
                if (form == MemberForm::Joinable) {
                    current.assign(kClosingBlock.begin(), kClosingBlock.end());
                } else {
                    current.clear();
                }
                closed = true;
            } else {
                finished = true;
                current.clear();
                if (done) *done = DeflatedFile{true, taken, crc, form};
            }
            offset = 0;
        }
        return static_cast<zip_int64_t>(produced);
    }

    zip_int64_t fail(int code, int system) {
        zip_error_set(&error, code, system);
        return -1;
    }

    zip_int64_t open() {
        reset();
        if (!file.open(path)) return fail(ZIP_ER_OPEN, errno);
        return 0;
    }

    void close() {
        pending.clear();
        pool.reset();
        file.close();
    }

    void stat(zip_stat_t& st) const {
        st.size = finished ? taken : size;
        st.mtime = modified;
        st.comp_method = form == MemberForm::Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        st.valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME | ZIP_STAT_COMP_METHOD;
        if (finished) {
            st.crc = crc;
            st.valid |= ZIP_STAT_CRC;
        }
    }
};

}  // namespace

zip_source_t* ParallelDeflateSource::Create(zip_t* archive, const std::filesystem::path& file,
                                            std::uint64_t size, std::time_t modified,
                                            std::function<void(std::uint64_t)> read,
                                            std::shared_ptr<DeflatedFile> done, MemberForm form) {
    auto state = std::make_unique<State>();
    state->form = form;
    state->path = file;
    state->size = size;
    state->modified = modified;
    state->taking = std::move(read);
    state->done = std::move(done);
    state->threads = PoolThreads();
    state->inFlight = state->threads + 1;
    return ReadSource<State>::Create(archive, std::move(state));
}

std::optional<MemberForm> ParallelDeflateSource::FormOfLoneFile(const std::filesystem::path& file,
                                                                std::uint64_t size) {
    if (size > kDeflatePieceSize) return MemberForm::Joinable;
    if (size == 0) return MemberForm::Stored;
    InputFile in;
    if (!in.open(file)) return std::nullopt;
    std::vector<std::uint8_t> input(static_cast<std::size_t>(size));
    if (in.read(input.data(), input.size()) != input.size() || in.failed()) return std::nullopt;
    return DeflateLikeZip(input, false).empty() ? MemberForm::Stored : MemberForm::Whole;
}

}  // namespace velmora
