// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One archive member read in sequence straight from the archive, without unpacking it to
// disk (packet/RecordIo's ReadRecord reads it record by record). Must not outlive the
// ArchiveReader that opened it.

#include <cstddef>
#include <cstdint>

struct zip_file;  // libzip's open member, kept out of the layers above

namespace velmora {

class MemberStream {
public:
    MemberStream() = default;
    explicit MemberStream(zip_file* file) : file_(file), failed_(file == nullptr) {}
    ~MemberStream();
    MemberStream(const MemberStream&) = delete;
    MemberStream& operator=(const MemberStream&) = delete;
    MemberStream(MemberStream&& other) noexcept;
    MemberStream& operator=(MemberStream&& other) noexcept;

    // Reads up to n bytes; fewer only at the end of the member or on failure.
    std::size_t read(void* destination, std::size_t n);
    // True once a read has failed: a damaged member (bad data or checksum) or no member.
    bool failed() const { return failed_; }
    std::uint64_t position() const { return position_; }

    // Reads on to the end of the member, which makes the archive check its checksum. False
    // when the member is damaged.
    bool readToEnd();

private:
    void close();

    zip_file* file_ = nullptr;
    bool failed_ = true;
    std::uint64_t position_ = 0;
};

}  // namespace velmora
