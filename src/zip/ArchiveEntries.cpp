// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/ArchiveEntries.h"

#include <sys/stat.h>

#include <string>

namespace velmora {
namespace {

// MS-DOS attribute bit of a folder, kept by the low byte of non-Unix external attributes.
constexpr zip_uint32_t kDosDirectoryAttribute = 0x10;
constexpr unsigned kUnixModeShift = 16;

}  // namespace

ReadArchive OpenArchiveForReading(const std::filesystem::path& path, Status& status) {
    int code = 0;
    ReadArchive archive(zip_open(path.c_str(), ZIP_RDONLY, &code));
    status = Status::Ok();
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        status = Status::Fail("cannot open " + path.string() + ": " + zip_error_strerror(&error));
        // Only after the message is copied into status, as its text may belong to error.
        zip_error_fini(&error);
    }
    return archive;
}

bool IsPlainArchiveFile(zip_t* archive, zip_uint64_t index, std::string_view name) {
    if (!name.empty() && (name.back() == '/' || name.back() == '\\')) return false;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // An entry whose attributes cannot be read does not count as a plain file.
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
        return false;
    }
    if (system == ZIP_OPSYS_UNIX) {
        // The Unix mode is in the upper half: 0x81A40000 gives 0x81A4, octal 100644, whose type
        // bits are S_IFREG. Type 0, a mode without type bits, passes as a plain file too.
        const auto type = (attributes >> kUnixModeShift) & S_IFMT;
        return type == 0 || type == S_IFREG;
    }
    return (attributes & kDosDirectoryAttribute) == 0;
}

}  // namespace velmora
