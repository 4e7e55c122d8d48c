// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `zip -jk PACKET NAME.XTI` as a reader runs it when it quits, caught while it holds the
// packet open: the new .xti comes through a named pipe (-FI), so zip has opened the packet and
// waits for the pipe's end; once /proc shows it holding the packet it is stopped (SIGSTOP)
// until resume(), which lets it finish and rename its copy over the packet.

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace velmora::test {

class PausedRepack {
public:
    // folder: where the pipe named like the packet's .xti is made; xti: what zip reads from it.
    PausedRepack(const std::filesystem::path& packet, const std::filesystem::path& folder,
                 const std::string& xti);
    ~PausedRepack();
    PausedRepack(const PausedRepack&) = delete;
    PausedRepack& operator=(const PausedRepack&) = delete;

    // zip goes on and ends: true when it put its copy in place (exit 0).
    bool resume();

private:
    pid_t pid_ = 0;
    int writer_ = -1;
    bool finished_ = false;
};

}  // namespace velmora::test
