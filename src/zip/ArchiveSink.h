// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a new archive is written: a scratch file in the folder of the archive it will
// replace. libzip writes the archive into it through a source of ours (so that the file
// layer's injected write and close failures reach it); renaming it into place is the
// caller's last step, taken only once the archive is complete and closed.

#include <zip.h>

#include <cstddef>
#include <filesystem>
#include <vector>

#include "base/Status.h"

namespace velmora {

inline constexpr std::size_t kArchiveSinkBuffer = std::size_t{1} << 20;
static_assert(kArchiveSinkBuffer >= 65536);

class ArchiveSink {
public:
    // archive: the archive the scratch file will replace; it goes beside it.
    explicit ArchiveSink(std::filesystem::path archive);
    ~ArchiveSink();  // removes the scratch file unless it was taken away
    ArchiveSink(const ArchiveSink&) = delete;
    ArchiveSink& operator=(const ArchiveSink&) = delete;

    // A source for zip_open_from_source. It must not outlive this object.
    zip_source_t* source(zip_error_t* error);

    // True once libzip committed a complete archive to the scratch file.
    bool committed() const { return committed_; }
    const std::filesystem::path& file() const { return file_; }
    // Moves the committed scratch file over the target (counts as one Rename). A failure
    // when nothing was committed (Input) or the rename failed (Io).
    Status moveTo(const std::filesystem::path& target);

private:
    static zip_int64_t Callback(void* state, void* data, zip_uint64_t length,
                                zip_source_cmd_t command);
    zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command);
    // The write commands, each -1 with error_ set on failure.
    zip_int64_t beginWrite();
    zip_int64_t write(const void* data, zip_uint64_t length);
    zip_int64_t seekWrite(void* data, zip_uint64_t length);
    zip_int64_t tellWrite();
    zip_int64_t commitWrite();  // owner, mode and fsync before the file can count as done
    zip_int64_t fail(int code, int system);
    // Writes out what is held: false (error_ set) when it cannot be.
    bool flush();
    bool writeOut(const char* bytes, std::size_t length);
    void discard();

    std::filesystem::path archive_;
    std::filesystem::path file_;
    int fd_ = -1;
    // libzip writes a few kilobytes at a time; the file gets them in pieces of
    // kArchiveSinkBuffer.
    std::vector<char> held_;
    bool committed_ = false;
    zip_error_t error_{};
};

}  // namespace velmora
