/*
 * Feeds libzip one member's compressed data joined from stretches of members already in archives,
 * without inflating them. Create hands a State to libzip, which then drives it through Callback:
 * open rewinds, read pulls bytes, stat describes the result. Each segment gives the first part of
 * its raw data, patched on the way, and then its tail bytes, before the next segment begins. The
 * place reached is kept in State between reads, so one read may end inside a segment or run across
 * several.
 */
#include "staging/ReusedMemberSource.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "packet/FaultInjector.h"
#include "staging/ZipCallbackGuard.h"

namespace velmora {
namespace {

struct State {
    ReusedMember member;
    std::function<void(std::uint64_t)> written;
    std::size_t segment = 0;
    std::uint64_t position = 0;  // within the segment
    zip_file_t* file = nullptr;
    zip_error_t error{};

    // Clearing the pointer makes a second call harmless, and read takes null as the sign to open
    // the current segment's member.
    void closeFile() {
        if (file) zip_fclose(file);
        file = nullptr;
    }

    // The next bytes of the joined stream; 0 at its end, -1 on failure.
    zip_int64_t read(std::uint8_t* out, std::uint64_t length) {
        std::uint64_t produced = 0;
        while (produced < length && segment < member.segments.size()) {
            const RawSegment& s = member.segments[segment];
            const std::uint64_t want = length - produced;
            // ZIP_FL_COMPRESSED yields the bytes as stored. The member is opened only when its
            // first byte is wanted, so a segment that keeps nothing opens none.
            if (position < s.joint.keep) {
                if (!file) file = zip_fopen_index(s.archive, s.index, ZIP_FL_COMPRESSED);
                if (!file || FaultInjector::shouldFail(FaultPoint::Read)) {
                    zip_error_set(&error, ZIP_ER_READ, EIO);
                    return -1;
                }
                const std::uint64_t piece = std::min(want, s.joint.keep - position);
                const zip_int64_t got = zip_fread(file, out + produced, piece);
                if (got <= 0) {  // the member holds fewer bytes than it declares
                    zip_error_set(&error, ZIP_ER_READ, EIO);
                    return -1;
                }
                const auto taken = static_cast<std::uint64_t>(got);
                // Must come before position moves on: patch is told where in the segment this
                // chunk starts, as chunks may be cut anywhere.
                s.joint.patch(position, out + produced, static_cast<std::size_t>(taken));
                position += taken;
                produced += taken;
            } else if (position < s.joint.length()) {
                // With keep 100 and a tail of 5 bytes, position 102 gives at 2, leaving at most 3
                // bytes to copy.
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

// Has to match what read hands out in total, since stat reports it as the compressed size: joints
// of 105 and 60 bytes give 165.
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
    zip_error_init(&state->error);
    // If libzip makes no source, state still owns the object and frees it on return.
    zip_source_t* source = zip_source_function(archive, &ReusedMemberSource::Callback, state.get());
    if (source) state.release();  // the source's FREE command deletes it
    return source;
}

zip_int64_t ReusedMemberSource::Callback(void* opaque, void* data, zip_uint64_t length,
                                         zip_source_cmd_t command) {
    auto* state = static_cast<State*>(opaque);
    return GuardedZipCallback(&state->error, [&]() -> zip_int64_t {
    switch (command) {
        case ZIP_SOURCE_OPEN:
            // Starting over from the first segment lets the source be opened and read again.
            state->segment = 0;
            state->position = 0;
            state->closeFile();
            return 0;
        case ZIP_SOURCE_READ:
            return state->read(static_cast<std::uint8_t*>(data), length);
        case ZIP_SOURCE_CLOSE:
            state->closeFile();
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &state->error);
            if (!st) return -1;
            zip_stat_init(st);
            st->size = state->member.size;
            st->comp_size = state->member.compressedSize();
            st->crc = state->member.crc;
            st->comp_method = state->member.method;
            st->mtime = state->member.modified;
            // libzip heeds only the fields flagged here. The method tells it that the data comes
            // already compressed.
            st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD |
                         ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&state->error, data, length);
        case ZIP_SOURCE_FREE:
            state->closeFile();
            zip_error_fini(&state->error);
            delete state;
            return 0;
        // No seek command is listed, so the stream can only be read front to back.
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&state->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
    }
    });
}

}  // namespace velmora
