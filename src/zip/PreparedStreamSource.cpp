// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/PreparedStreamSource.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "base/InputFile.h"
#include "zip/ZipCallbackGuard.h"

namespace velmora {
namespace {

// Feeds libzip a finished deflate stream from a file. Create() fills a State and hands it to
// ReadSource; open() comes before read(), which passes the bytes on in order and counts them in
// given. When the count reaches the declared compressed length, the totals go to done. A failure
// leaves its reason in error and returns -1.
struct State {
    DeflatedAhead stream;
    std::time_t modified = 0;
    std::function<void(std::uint64_t)> taking;
    std::shared_ptr<DeflatedFile> done;
    InputFile file;
    std::uint64_t given = 0;  // of the stream's bytes
    zip_error_t error{};

    zip_int64_t open() {
        given = 0;
        if (!file.open(stream.stream)) return fail(ZIP_ER_OPEN, errno);
        return 0;
    }

    zip_int64_t read(std::uint8_t* out, std::uint64_t length) {
        // Bounded by what is left of the declared length: with 100 compressed bytes and 96 given,
        // a request for 8192 wants 4. At the end it wants 0 and the file is not read.
        const std::uint64_t want = std::min(length, stream.compressed - given);
        const std::size_t got = want == 0 ? 0 : file.read(out, static_cast<std::size_t>(want));
        // A short read is an error, not an end: the file then holds less than compressed declares.
        if (file.failed() || got != want) return fail(ZIP_ER_READ, EIO);
        given += got;
        if (taking && got > 0) taking(got);
        if (given == stream.compressed && done) {
            *done = DeflatedFile{true, stream.size, stream.crc, MemberForm::Joinable};
        }
        return static_cast<zip_int64_t>(got);
    }

    zip_int64_t fail(int code, int system) {
        zip_error_set(&error, code, system);
        return -1;
    }

    void close() { file.close(); }

    void stat(zip_stat_t& st) const {
        st.size = stream.size;
        st.mtime = modified;
        st.comp_method = ZIP_CM_DEFLATE;
        st.crc = stream.crc;
        // Added to the flags already set, as libzip takes only the fields flagged here.
        st.valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
    }
};

}  // namespace

zip_source_t* PreparedStreamSource::Create(zip_t* archive, const DeflatedAhead& stream,
                                           std::time_t modified,
                                           std::function<void(std::uint64_t)> read,
                                           std::shared_ptr<DeflatedFile> done) {
    auto state = std::make_unique<State>();
    state->stream = stream;
    state->modified = modified;
    state->taking = std::move(read);
    state->done = std::move(done);
    return ReadSource<State>::Create(archive, std::move(state));
}

}  // namespace velmora
