// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/ParallelDeflateSource.h"

#include <libdeflate.h>
#include <zlib.h>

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
#include "archive/DeflateBlockWalker.h"
#include "archive/DeflateJoint.h"
#include "archive/ZipCallbackGuard.h"

namespace velmora {
namespace {

// Threads beyond this gain little and would only hold more pieces in memory.
constexpr unsigned kMaxThreads = 8;

struct Piece {
    std::vector<std::uint8_t> bytes;  // deflated, ending on a byte boundary, not final
    std::uint64_t size = 0;           // inflated
    std::uint32_t crc = 0;
    bool good = false;
};

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// Deflates one piece and makes it a stream another can follow.
Piece DeflatePiece(std::vector<std::uint8_t> input) {
    Piece piece;
    piece.size = input.size();
    // One per thread: the window's thread deflates every small file with the same one.
    thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor;
    if (!compressor) compressor.reset(libdeflate_alloc_compressor(kFastDeflateLevel));
    if (!compressor) return piece;
    const std::size_t bound = libdeflate_deflate_compress_bound(compressor.get(), input.size());
    piece.bytes.resize(bound);
    const std::size_t size = libdeflate_deflate_compress(compressor.get(), input.data(),
                                                         input.size(), piece.bytes.data(), bound);
    if (size == 0) return piece;
    piece.bytes.resize(size);
    // Following the stream finds its final block and checks its length against the input's.
    thread_local auto walker = std::make_unique<DeflateBlockWalker>();
    if (!walker->walk(piece.bytes.data(), piece.bytes.size()) ||
        walker->inflatedSize() != input.size()) {
        return piece;
    }
    const DeflateJoint joint = DeflateJoint::FromPoint(JoinPoint::Of(*walker, piece.bytes.size()));
    joint.patch(0, piece.bytes.data(), piece.bytes.size());
    piece.bytes.resize(joint.keep);
    piece.bytes.insert(piece.bytes.end(), joint.tail.begin(), joint.tail.end());
    piece.crc = libdeflate_crc32(0, input.data(), input.size());
    piece.good = true;
    return piece;
}

// A few threads that deflate the pieces handed to them, in any order; each piece's result
// comes back through its future. Pieces still queued when the pool ends are dropped.
class PiecePool {
public:
    explicit PiecePool(unsigned threads) {
        for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
    }
    ~PiecePool() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            queue_.clear();
        }
        wake_.notify_all();
        for (auto& thread : threads_) thread.join();
    }
    PiecePool(const PiecePool&) = delete;
    PiecePool& operator=(const PiecePool&) = delete;

    std::future<Piece> submit(std::vector<std::uint8_t> input) {
        std::packaged_task<Piece()> task(
            [input = std::move(input)]() mutable { return DeflatePiece(std::move(input)); });
        auto result = task.get_future();
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(std::move(task));
        }
        wake_.notify_one();
        return result;
    }

private:
    void work() {
        for (;;) {
            std::packaged_task<Piece()> task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (stopping_) return;
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            task();  // a failure (no memory) reaches the future as its exception
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<Piece()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

struct State {
    std::filesystem::path path;
    std::uint64_t size = 0;
    std::time_t modified = 0;
    std::function<void(std::uint64_t)> taking;  // told of each piece taken from the file
    std::shared_ptr<DeflatedFile> done;
    unsigned threads = 1;
    unsigned inFlight = 2;
    std::unique_ptr<PiecePool> pool;  // made on the first piece of a file of several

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
        crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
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
        // A file of one piece gains nothing from other threads.
        if (size <= kDeflatePieceSize) {
            pending.push_back(std::async(std::launch::deferred, DeflatePiece, std::move(input)));
            return true;
        }
        if (!pool) pool = std::make_unique<PiecePool>(threads);
        pending.push_back(pool->submit(std::move(input)));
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
                crc = static_cast<std::uint32_t>(
                    crc32_combine(crc, piece.crc, static_cast<z_off_t>(piece.size)));
                taken += piece.size;
                current = std::move(piece.bytes);
            } else if (!closed) {
                current.assign(kClosingBlock.begin(), kClosingBlock.end());
                closed = true;
            } else {
                finished = true;
                current.clear();
                if (done) *done = DeflatedFile{true, taken, crc};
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
        st.comp_method = ZIP_CM_DEFLATE;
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
                                            std::shared_ptr<DeflatedFile> done) {
    auto state = std::make_unique<State>();
    state->path = file;
    state->size = size;
    state->modified = modified;
    state->taking = std::move(read);
    state->done = std::move(done);
    state->threads = std::max(1u, std::min(std::thread::hardware_concurrency(), kMaxThreads));
    state->inFlight = state->threads + 1;
    return ReadSource<State>::Create(archive, std::move(state));
}

}  // namespace velmora
