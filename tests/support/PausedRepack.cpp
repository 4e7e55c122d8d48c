// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PausedRepack.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

// Freezes a zip process in the middle of updating a packet, so a test can act while another
// program has it open. A named pipe serves as the new member: zip cannot reach its end as long as
// writer_ is open, and SIGSTOP holds the process still. resume undoes both and tells whether zip
// succeeded; the destructor calls it too, so the child is not left stopped.
extern char** environ;

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Compares device and inode of what the process's descriptors point to, so the spelling of the
// path does not matter. A process that is gone holds nothing.
bool Holds(pid_t pid, const fs::path& file) {
    struct stat wanted {};
    if (::stat(file.c_str(), &wanted) != 0) return false;
    std::error_code ec;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end;
         !ec && it != end; it.increment(ec)) {
        struct stat st {};
        if (::stat(it->path().c_str(), &st) == 0 && st.st_dev == wanted.st_dev &&
            st.st_ino == wanted.st_ino) {
            return true;
        }
    }
    return false;
}

}  // namespace

PausedRepack::PausedRepack(const fs::path& packet, const fs::path& folder, const std::string& xti) {
    const fs::path pipe = folder / "KESTROVE.XTI";
    EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string packetText = packet.string();
    const std::string pipeText = pipe.string();
    const char* argv[] = {"zip", "-q", "-jk", "-FI", packetText.c_str(), pipeText.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned =
        ::posix_spawnp(&pid_, "zip", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    if (spawned != 0) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // A stop before this point would catch zip without the packet open, so its descriptors are
    // polled for up to 30 seconds.
    while (!Holds(pid_, packet) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!Holds(pid_, packet)) {
        ADD_FAILURE() << "zip never opened " << packet;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
        return;
    }
    // The pipe's other end, kept open: zip reads until it is closed.
    writer_ = ::open(pipe.c_str(), O_WRONLY);
    EXPECT_GE(writer_, 0);
    // Written while zip still runs, so that it can drain the pipe if xti is longer than the pipe
    // holds.
    EXPECT_EQ(::write(writer_, xti.data(), xti.size()), static_cast<ssize_t>(xti.size()));
    EXPECT_EQ(::kill(pid_, SIGSTOP), 0);
    int status = 0;
    // WUNTRACED makes the wait return once the child has stopped; kill alone does not wait for
    // that.
    EXPECT_EQ(::waitpid(pid_, &status, WUNTRACED), pid_);
    EXPECT_TRUE(WIFSTOPPED(status));
}

PausedRepack::~PausedRepack() {
    resume();
}

bool PausedRepack::resume() {
    // A second call, such as the destructor's, gives the stored result.
    if (pid_ <= 0) return finished_;
    ::kill(pid_, SIGCONT);
    // Closing gives zip its end of input; a wait before that would not return.
    if (writer_ >= 0) ::close(writer_);
    writer_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
    finished_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return finished_;
}

}  // namespace velmora::test
