// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// libzip is C: an exception must never unwind through it. Our callbacks run their body
// through GuardedZipCallback, which turns any exception into libzip's error return.
//
// ReadSource gives the read-only sources (compressed bytes handed to the archive being
// written) their one command switch. Its State provides:
//   zip_error_t error;
//   zip_int64_t open();                                       0, or -1 with error set
//   zip_int64_t read(std::uint8_t* out, std::uint64_t length); bytes given, 0 at the end, -1
//   void close();                                             also run before the state goes
//   void stat(zip_stat_t& st);                                st comes initialised

#include <zip.h>

#include <cstdint>
#include <memory>
#include <new>

namespace velmora {

template <typename Body>
zip_int64_t GuardedZipCallback(zip_error_t* error, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        zip_error_set(error, ZIP_ER_MEMORY, 0);
    } catch (...) {
        zip_error_set(error, ZIP_ER_INTERNAL, 0);
    }
    return -1;
}

template <typename State>
class ReadSource {
public:
    // A source owned by the archive, owning state; nullptr when libzip refuses (the archive's
    // error says why).
    static zip_source_t* Create(zip_t* archive, std::unique_ptr<State> state) {
        zip_error_init(&state->error);
        zip_source_t* source = zip_source_function(archive, &Callback, state.get());
        if (source) {
            state.release();  // the source's FREE command deletes it
        } else {
            zip_error_fini(&state->error);
        }
        return source;
    }

private:
    static zip_int64_t Callback(void* opaque, void* data, zip_uint64_t length,
                                zip_source_cmd_t command) {
        auto* state = static_cast<State*>(opaque);
        return GuardedZipCallback(&state->error, [&]() -> zip_int64_t {
            switch (command) {
                case ZIP_SOURCE_OPEN:
                    return state->open();
                case ZIP_SOURCE_READ:
                    return state->read(static_cast<std::uint8_t*>(data), length);
                case ZIP_SOURCE_CLOSE:
                    state->close();
                    return 0;
                case ZIP_SOURCE_STAT: {
                    auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &state->error);
                    if (!st) return -1;
                    zip_stat_init(st);
                    state->stat(*st);
                    return sizeof(zip_stat_t);
                }
                case ZIP_SOURCE_ERROR:
                    return zip_error_to_data(&state->error, data, length);
                case ZIP_SOURCE_FREE:
                    state->close();
                    zip_error_fini(&state->error);
                    delete state;
                    return 0;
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
};

}  // namespace velmora
