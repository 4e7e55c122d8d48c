// SPDX-License-Identifier: GPL-3.0-or-later
// The swap of a new archive for the destination packet with other programs about: one that
// renames its own packet in, or opens the packet, in the moment between the last look and the
// exchange.

#include "staging/PacketSwap.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "base/FileHolders.h"
#include "support/PacketBuilder.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

struct Swap {
    Swap() {
        test::WriteZip(packet(), {{"KESTROVE.INF", "staged"}});
        test::WriteZip(ours(), {{"KESTROVE.INF", "merged"}});
        test::WriteZip(other(), {{"KESTROVE.INF", "another program's"}});
        allowed = ArchiveInPlace::Exactly(TakeArchiveStamp(packet()));
    }
    fs::path packet() const { return dir / "kestrove.999"; }
    fs::path ours() const { return dir / "kestrove.999.new"; }
    fs::path other() const { return dir / "other.999"; }
    Status place() { return swap.placing(allowed).placement()(ours(), packet(), allowed); }

    test::TempDir dir;
    ArchiveInPlace allowed = ArchiveInPlace::Anything();
    std::atomic<int> waits = 0;
    bool wait = false;
    PacketSwap swap{[this](const fs::path&) {
        ++waits;
        return wait;
    }};
};

// Whether a lease on some file is being broken (an open waits on it), from /proc/locks.
bool LeaseBreaking() {
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        if (line.find("LEASE") != std::string::npos && line.find("BREAK") != std::string::npos)
            return true;
    }
    return false;
}

TEST(PacketSwap, PutsTheNewArchiveInPlaceAndRemembersIt) {
    Swap s;
    const std::string merged = ReadBytes(s.ours());
    ASSERT_TRUE(s.place());
    EXPECT_EQ(ReadBytes(s.packet()), merged);
    EXPECT_TRUE(s.swap.stillPlaced(s.packet()));
    EXPECT_EQ(s.waits, 0);
    // The new archive's name holds the old packet, for the writer's scratch to take away.
    EXPECT_EQ(test::ReadZip(s.ours()).at(0).second, "staged");

    // A reader's copy renamed over it afterwards is noticed.
    fs::rename(s.other(), s.packet());
    EXPECT_EQ(s.swap.stillPlaced(s.packet()).cause(), Status::Cause::Changed);
}

TEST(PacketSwap, APacketRenamedInJustBeforeTheExchangeIsHandedBackAndPutBack) {
    Swap s;
    const std::string theirs = ReadBytes(s.other());
    const std::string merged = ReadBytes(s.ours());
    s.swap.setBeforeExchange([&] { fs::rename(s.other(), s.packet()); });
    const Status placed = s.place();
    EXPECT_EQ(placed.cause(), Status::Cause::Changed);
    EXPECT_EQ(ReadBytes(s.packet()), theirs);
    EXPECT_EQ(ReadBytes(s.ours()), merged);  // still ours, for the scratch to take away
    EXPECT_FALSE(s.swap.placed());
}

TEST(PacketSwap, APacketOpenedJustBeforeTheExchangeIsPutBackAndWaitedFor) {
    for (const bool wait : {false, true}) {
        Swap s;
        s.wait = wait;
        const std::string staged = ReadBytes(s.packet());
        const std::string merged = ReadBytes(s.ours());
        pid_t reader = 0;
        int gate[2] = {-1, -1};
        ASSERT_EQ(::pipe(gate), 0);
        s.swap.setBeforeExchange([&] {
            if (reader != 0) return;  // only the first exchange
            reader = ::fork();
            if (reader == 0) {
                // Opens the packet (waiting on the lease until the swap lets go), then holds
                // it until the test says.
                const int fd = ::open(s.packet().c_str(), O_RDONLY);
                char byte = 0;
                ::close(gate[1]);
                [[maybe_unused]] const auto got = ::read(gate[0], &byte, 1);
                ::_exit(fd >= 0 ? 0 : 1);
            }
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!LeaseBreaking() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_TRUE(LeaseBreaking());
        });
        // The waiting run: the reader lets go of the packet while it waits.
        std::thread letGo;
        if (wait) {
            letGo = std::thread([&] {
                while (s.waits == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ::close(gate[1]);
            });
        }
        const Status placed = s.place();
        if (letGo.joinable()) letGo.join();
        ::close(gate[0]);
        if (!wait) ::close(gate[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(reader, &status, 0), reader);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(s.waits, 1) << wait;
        if (wait) {
            EXPECT_TRUE(placed);
            EXPECT_EQ(ReadBytes(s.packet()), merged);
        } else {
            EXPECT_EQ(placed.cause(), Status::Cause::InUse);
            EXPECT_EQ(ReadBytes(s.packet()), staged);
            EXPECT_EQ(ReadBytes(s.ours()), merged);
        }
    }
}

TEST(PacketSwap, APacketHeldOpenElsewhereIsWaitedForWhileOursIsOpenToo) {
    // With a descriptor of ours open on the packet no lease is granted: the other process is
    // found in /proc.
    Swap s;
    const int ours = ::open(s.packet().c_str(), O_RDONLY);
    ASSERT_GE(ours, 0);
    int gate[2] = {-1, -1};
    ASSERT_EQ(::pipe(gate), 0);
    const pid_t reader = ::fork();
    if (reader == 0) {
        const int fd = ::open(s.packet().c_str(), O_RDONLY);
        char byte = 0;
        ::close(gate[1]);
        [[maybe_unused]] const auto got = ::read(gate[0], &byte, 1);
        ::_exit(fd >= 0 ? 0 : 1);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (OtherProcessesHolding(*IdentityOf(s.packet())).empty() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string merged = ReadBytes(s.ours());
    s.wait = true;
    std::thread letGo([&] {
        while (s.waits == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::close(gate[1]);
    });
    const Status placed = s.place();
    letGo.join();
    ::close(gate[0]);
    ::close(ours);
    int status = 0;
    ASSERT_EQ(::waitpid(reader, &status, 0), reader);
    EXPECT_EQ(s.waits, 1);
    EXPECT_TRUE(placed);
    EXPECT_EQ(ReadBytes(s.packet()), merged);
}

TEST(PacketSwap, WhereThereWasNoPacketOneThatCameIsNotReplaced) {
    Swap s;
    fs::remove(s.packet());
    s.allowed = ArchiveInPlace::Exactly(std::nullopt);
    s.swap.setBeforeExchange([] {});
    const std::string theirs = ReadBytes(s.other());
    ASSERT_TRUE(s.place());  // none came
    fs::rename(s.packet(), s.dir / "away");
    test::WriteZip(s.ours(), {{"KESTROVE.INF", "merged"}});
    // One that comes between the look and the rename is not replaced.
    fs::copy_file(s.other(), s.packet());
    EXPECT_EQ(s.place().cause(), Status::Cause::Changed);
    EXPECT_EQ(ReadBytes(s.packet()), theirs);
}

}  // namespace
}  // namespace velmora
