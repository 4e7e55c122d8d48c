// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A buffered file for writing. Failures are sticky: a failed write fails every later write
// and close(), so checking close() alone is enough to know the file is whole.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "base/Status.h"

namespace velmora {

class OutputFile {
public:
    enum class Mode { Create, Append };

    OutputFile() = default;
    // A failed open is sticky: see open().
    OutputFile(const std::filesystem::path& path, Mode mode) {
        static_cast<void>(open(path, mode));
    }
    ~OutputFile();  // closes; a failure there is lost, so call close() where it matters
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Create truncates or creates; Append opens an existing file at its end.
    Status open(const std::filesystem::path& path, Mode mode);
    bool isOpen() const { return fd_ >= 0; }
    bool ok() const { return fd_ >= 0 && !failed_; }
    // The system's error number of the first failure since open(); 0 when none was given.
    int error() const { return error_; }

    // Failures name the file and the system's error (a full disk is NoSpace).
    Status write(const void* source, std::size_t n);
    // Every byte written is also handed to tee, in order, as it is given to write().
    void setTee(std::function<void(const std::uint8_t*, std::size_t)> tee) {
        tee_ = std::move(tee);
    }
    std::uint64_t position() const { return position_; }
    const std::filesystem::path& path() const { return path_; }
    // Flushes, optionally syncs to disk, and closes. A failure if anything failed since open().
    Status close(bool sync = false);

private:
    Status flush();
    Status writeThrough(const std::uint8_t* data, std::size_t n);
    Status writeFailure() const;

    std::filesystem::path path_;
    int fd_ = -1;
    bool failed_ = false;
    int error_ = 0;
    std::uint64_t position_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::function<void(const std::uint8_t*, std::size_t)> tee_;
};

}  // namespace velmora
