/*
 * Feeds a file into an archive through libzip's callback interface. Create notes the file's size
 * and time in a State and registers it; libzip then sends commands to Callback, which runs Handle
 * under GuardedZipCallback. The State carries the open file and the last error from one command to
 * the next, until the FREE command deletes it.
 */
#include "staging/MemberSource.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <memory>

#include "packet/InputFile.h"
#include "staging/ZipCallbackGuard.h"

namespace velmora {
namespace {

struct State {
    std::filesystem::path path;
    std::uint64_t size = 0;
    std::time_t modified = 0;
    InputFile file;
    // Set by a command that returns -1; libzip then fetches it with ZIP_SOURCE_ERROR.
    zip_error_t error{};
};

}  // namespace

zip_source_t* MemberSource::Create(zip_t* archive, const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        zip_error_set(zip_get_error(archive), ZIP_ER_OPEN, errno);
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->path = file;
    state->size = static_cast<std::uint64_t>(st.st_size);
    state->modified = st.st_mtime;
    zip_error_init(&state->error);
    zip_source_t* source = zip_source_function(archive, &MemberSource::Callback, state.get());
    // Without a source no FREE command will come, so the unique_ptr keeps the state and deletes it
    // on return.
    if (source) state.release();  // the source's FREE command deletes it
    return source;
}

zip_int64_t MemberSource::Callback(void* opaque, void* data, zip_uint64_t length,
                                   zip_source_cmd_t command) {
    auto* state = static_cast<State*>(opaque);
    return GuardedZipCallback(&state->error, [&] { return Handle(state, data, length, command); });
}

zip_int64_t MemberSource::Handle(void* opaque, void* data, zip_uint64_t length,
                                 zip_source_cmd_t command) {
    auto* state = static_cast<State*>(opaque);
    switch (command) {
        case ZIP_SOURCE_OPEN:
            if (!state->file.open(state->path)) {
                zip_error_set(&state->error, ZIP_ER_OPEN, errno);
                return -1;
            }
            return 0;
        case ZIP_SOURCE_READ: {
            // A short count is fine, and zero tells libzip that the file has ended; failed() tells
            // a read error from that end.
            const std::size_t got = state->file.read(data, static_cast<std::size_t>(length));
            if (state->file.failed()) {
                zip_error_set(&state->error, ZIP_ER_READ, EIO);
                return -1;
            }
            return static_cast<zip_int64_t>(got);
        }
        case ZIP_SOURCE_CLOSE:
            state->file.close();
            return 0;
        case ZIP_SOURCE_STAT: {
            // Gives null and sets the error when libzip's buffer is too small for a zip_stat_t.
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &state->error);
            if (!st) return -1;
            zip_stat_init(st);
            // These are the values noted in Create, not the file's present ones.
            st->size = state->size;
            st->mtime = state->modified;
            st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&state->error, data, length);
        case ZIP_SOURCE_FREE:
            zip_error_fini(&state->error);
            delete state;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // The list has a variable length and is ended by -1. No seek command is offered, so
            // libzip reads the source from front to back.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&state->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
    }
}

}  // namespace velmora
