// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A write lease on a file (fcntl F_SETLEASE): granted only while no other descriptor is open
// on it, and broken by any process that opens it later, whose open then waits in the kernel
// until the lease is let go. It sees what /proc cannot show us (another user's process), and
// an open that comes after the last look.

#include <filesystem>

namespace velmora {

class WriteLease {
public:
    enum class Outcome {
        Held,
        OpenElsewhere,  // a descriptor is open on the file: another process's, or our own
        Unavailable,    // not our file, a file system without leases, leases turned off
    };

    WriteLease() = default;
    WriteLease(WriteLease&& other) noexcept;
    WriteLease& operator=(WriteLease&& other) noexcept;
    WriteLease(const WriteLease&) = delete;
    WriteLease& operator=(const WriteLease&) = delete;
    ~WriteLease();  // lets go

    static WriteLease Take(const std::filesystem::path& file, Outcome& outcome);

    bool held() const { return fd_ >= 0; }
    // True once the file was opened (or truncated) by another process since the lease was
    // taken; that process waits until the lease is let go.
    bool broken() const;
    void release();

private:
    explicit WriteLease(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace velmora
