#pragma once
// A libzip source that hands one file of a work area to the archive being written. It reads
// through InputFile, one buffer at a time, so memory stays flat however big the file is,
// and a failing read (also an injected one) fails the whole archive.

#include <zip.h>

#include <filesystem>

namespace velmora {

class MemberSource {
public:
    // A source owned by the archive, or nullptr (the archive's error says why). The file's
    // size and modification time are taken now, so no zip64 record is needed for small files.
    static zip_source_t* Create(zip_t* archive, const std::filesystem::path& file);

private:
    static zip_int64_t Callback(void* state, void* data, zip_uint64_t length,
                                zip_source_cmd_t command);
    static zip_int64_t Handle(void* state, void* data, zip_uint64_t length,
                              zip_source_cmd_t command);
};

}  // namespace velmora
