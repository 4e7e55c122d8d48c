// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A buffered, read-only file. Small reads come from a 64 KiB buffer; failures are sticky.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/Status.h"

namespace velmora {

class InputFile {
public:
    InputFile() = default;
    // A failed open is sticky: every read then delivers nothing and failed() is true.
    explicit InputFile(const std::filesystem::path& path) { static_cast<void>(open(path)); }
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;

    // Leaves errno as the failed system call set it.
    Status open(const std::filesystem::path& path);
    bool isOpen() const { return fd_ >= 0; }
    // True once an open, read or seek has failed. End of file is not a failure.
    bool failed() const { return failed_; }

    // Reads up to n bytes; fewer only at end of file or on failure.
    std::size_t read(void* destination, std::size_t n);
    Status seek(std::uint64_t offset);
    std::uint64_t position() const { return position_; }
    std::uint64_t size() const { return size_; }
    const std::filesystem::path& path() const { return path_; }
    void close();

private:
    // Ok with nothing read at the end of the file.
    Status fill();

    std::filesystem::path path_;
    int fd_ = -1;
    bool failed_ = false;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;  // logical position of the next byte handed out
    std::vector<std::uint8_t> buffer_;
    std::size_t begin_ = 0;  // next unread byte in buffer_
    std::size_t end_ = 0;    // bytes valid in buffer_
};

}  // namespace velmora
