#pragma once
// A buffered file for writing. Failures are sticky: check ok() or the result of close().

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace velmora {

class OutputFile {
public:
    enum class Mode { Create, Append };

    OutputFile() = default;
    OutputFile(const std::filesystem::path& path, Mode mode) { open(path, mode); }
    ~OutputFile();  // closes; a failure there is lost, so call close() where it matters
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Create truncates or creates; Append opens an existing file at its end.
    bool open(const std::filesystem::path& path, Mode mode);
    bool isOpen() const { return fd_ >= 0; }
    bool ok() const { return fd_ >= 0 && !failed_; }
    // The system's error number of the first failure since open(); 0 when none was given.
    int error() const { return error_; }

    bool write(const void* source, std::size_t n);
    std::uint64_t position() const { return position_; }
    // Flushes, optionally syncs to disk, and closes. False if anything failed since open().
    bool close(bool sync = false);

private:
    bool flush();
    bool writeThrough(const std::uint8_t* data, std::size_t n);

    int fd_ = -1;
    bool failed_ = false;
    int error_ = 0;
    std::uint64_t position_ = 0;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace velmora
