// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A packet's mail, read message by message for export and search: its .inf, .mix, .fti, .xti
// and .dat are unpacked into a scratch folder (nothing else of it), judged as merge and purge
// judge a packet, then read a record at a time; the texts are read from the .dat where they
// lie, a piece at a time. Memory stays at a few buffers whatever the packet's size.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/InputFile.h"
#include "base/Status.h"
#include "packet/FtiRecord.h"
#include "packet/PacketCheck.h"
#include "packet/PacketInfo.h"
#include "packet/XtiRecord.h"

namespace velmora {

class PacketMail {
public:
    PacketMail() = default;
    ~PacketMail();
    PacketMail(const PacketMail&) = delete;
    PacketMail& operator=(const PacketMail&) = delete;

    using Unpacked = std::function<void(std::uint64_t done, std::uint64_t total)>;

    // Unpacks the archive's packet members into folder (created; emptied of them first) and
    // reads its .inf and .mix. The packet id is the archive's name before its first dot. Fails,
    // naming the archive and the cause, when it cannot be read or unpacked, or has a fault
    // that stops merge and purge.
    Status open(const std::filesystem::path& archive, const std::filesystem::path& folder,
                const Unpacked& unpacked = {});

    // A second reading of the packet other opened (its files unpacked already), for another
    // thread.
    Status openCopy(const PacketMail& other);

    const std::string& packetId() const { return packetId_; }
    const PacketInfo& info() const { return info_; }
    // The host's address as an Internet domain ("f100.n332.z2.fidonet.org"); empty without one.
    std::string hostDomain() const;

    // Each message of the .mix group (index into info().groups()) with its .xti pair (two
    // zero bytes where the .xti has none), in .fti order. A group can be read again.
    using Visit = std::function<Status(const FtiRecord&, const XtiRecord&)>;
    Status readGroup(std::size_t group, const Visit& visit);
    // The message's text, in pieces of at most 64 KiB, handed to piece in order.
    Status readText(const FtiRecord& record, const std::function<void(std::string_view)>& piece);

private:
    Status openFiles();
    Status failure(const std::string& what) const;
    // The bytes at offset of the .dat, at most n of them, from the window of it read last
    // (texts lie mostly in order, and each is read more than once); nullptr on failure.
    const char* datBytes(std::uint64_t offset, std::size_t n, std::size_t& got);

    std::filesystem::path archive_;
    std::string packetId_;
    PacketInfo info_;
    PacketMembers members_;
    InputFile fti_;
    InputFile xti_;
    int dat_ = -1;
    std::uint64_t datSize_ = 0;
    std::vector<char> window_;
    std::uint64_t windowStart_ = 0;
    std::size_t windowLength_ = 0;
};

}  // namespace velmora
