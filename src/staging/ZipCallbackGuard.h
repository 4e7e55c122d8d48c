#pragma once
// libzip is C: an exception must never unwind through it. Our callbacks run their body
// through this, which turns any exception into libzip's error return.

#include <zip.h>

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

}  // namespace velmora
