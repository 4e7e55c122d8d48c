// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/ReusedMemberSource.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

#include "base/FaultInjector.h"
#include "zip/ZipCallbackGuard.h"

namespace velmora {
namespace {

// libzip asks for a few kilobytes at a time; the old archive is read in pieces of this.
constexpr std::size_t kReadAhead = std::size_t{1} << 20;
static_assert(kReadAhead >= 65536);

struct State {
    ReusedMember member;
    std::function<void(std::uint64_t)> written;
    std::size_t segment = 0;
    std::uint64_t position = 0;  // within the segment
    zip_file_t* file = nullptr;
    zip_error_t error{};
    // The segment's raw bytes read ahead of position: ahead[aheadAt, ahead.size()).
    std::vector<std::uint8_t> ahead;
    std::size_t aheadAt = 0;

    void closeFile() {
        if (file) zip_fclose(file);
        file = nullptr;
        // Let go: libzip keeps every member's source until the archive is closed.
        std::vector<std::uint8_t>().swap(ahead);
        aheadAt = 0;
    }

    // At most n raw bytes of the segment's member from position on (less than n only at the
    // read-ahead's end); 0 when the member holds no more (-1 on failure).
    zip_int64_t readRaw(std::uint8_t* out, std::uint64_t n, std::uint64_t left) {
        if (aheadAt == ahead.size()) {
            ahead.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kReadAhead, left)));
            aheadAt = 0;
            const zip_int64_t got = zip_fread(file, ahead.data(), ahead.size());
            if (got <= 0) {
                ahead.clear();
                return got;
            }
            ahead.resize(static_cast<std::size_t>(got));
        }
        const std::size_t take =
            static_cast<std::size_t>(std::min<std::uint64_t>(n, ahead.size() - aheadAt));
        std::copy_n(ahead.data() + aheadAt, take, out);
        aheadAt += take;
        return static_cast<zip_int64_t>(take);
    }

    zip_int64_t open() {
        segment = 0;
        position = 0;
        closeFile();
        return 0;
    }

    void close() { closeFile(); }

    void stat(zip_stat_t& st) const {
        st.size = member.size;
        st.comp_size = member.compressedSize();
        st.crc = member.crc;
        st.comp_method = member.method;
        st.mtime = member.modified;
        st.valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD |
                    ZIP_STAT_MTIME;
    }

    // The next bytes of the joined stream; 0 at its end, -1 on failure.
    zip_int64_t read(std::uint8_t* out, std::uint64_t length) {
        std::uint64_t produced = 0;
        while (produced < length && segment < member.segments.size()) {
            const RawSegment& s = member.segments[segment];
            const std::uint64_t want = length - produced;
            if (position < s.joint.keep) {
                if (!file) file = zip_fopen_index(s.archive, s.index, ZIP_FL_COMPRESSED);
                if (!file || FaultInjector::shouldFail(FaultPoint::Read)) {
                    zip_error_set(&error, ZIP_ER_READ, EIO);
                    return -1;
                }
                const std::uint64_t piece = std::min(want, s.joint.keep - position);
                const zip_int64_t got = readRaw(out + produced, piece, s.joint.keep - position);
                if (got <= 0) {  // the member holds fewer bytes than it declares
                    zip_error_set(&error, ZIP_ER_READ, EIO);
                    return -1;
                }
                const auto taken = static_cast<std::uint64_t>(got);
                s.joint.patch(position, out + produced, static_cast<std::size_t>(taken));
                position += taken;
                produced += taken;
            } else if (position < s.joint.length()) {
                const std::uint64_t at = position - s.joint.keep;
                const std::uint64_t piece = std::min(want, s.joint.tail.size() - at);
                std::copy_n(s.joint.tail.data() + at, piece, out + produced);
                position += piece;
                produced += piece;
            } else {
                closeFile();
                ++segment;
                position = 0;
            }
        }
        if (written && produced > 0) written(produced);
        return static_cast<zip_int64_t>(produced);
    }
};

}  // namespace

std::uint64_t ReusedMember::compressedSize() const {
    std::uint64_t total = 0;
    for (const auto& segment : segments) total += segment.joint.length();
    return total;
}

zip_source_t* ReusedMemberSource::Create(zip_t* archive, ReusedMember member,
                                         std::function<void(std::uint64_t)> written) {
    auto state = std::make_unique<State>();
    state->member = std::move(member);
    state->written = std::move(written);
    return ReadSource<State>::Create(archive, std::move(state));
}

}  // namespace velmora
