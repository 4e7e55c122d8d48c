// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// velmora-cli as a child process that a test can run to its end or kill at any moment. The
// binary is the one tests/CMakeLists.txt names in VELMORA_CLI.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmora::test {

class CliProcess {
public:
    struct Result {
        int exitStatus = -1;  // the exit status, -1 when killed by a signal
        int signal = 0;       // the signal that ended it, 0 when it exited
        std::string output;   // standard output and standard error together
    };

    // The binary's path; empty when VELMORA_CLI is not set.
    static std::string Path();
    // Whether this velmora-cli has the given command (it appears in its usage text).
    static bool HasCommand(const std::string& command);
    // Runs to the end. tmp becomes the child's TMPDIR when given.
    static Result Run(const std::vector<std::string>& args,
                      const std::optional<std::filesystem::path>& tmp = {});

    // Starts the child; its output goes to a file under outputFolder.
    CliProcess(const std::vector<std::string>& args, const std::filesystem::path& outputFolder,
               const std::optional<std::filesystem::path>& tmp = {});
    ~CliProcess();  // kills and reaps a child still running
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // True once the child has ended (reaped by this call or an earlier one).
    bool finished();
    void kill();
    // Sends the signal (to a child still running).
    void signal(int signal);
    Result wait();

private:
    pid_t pid_ = -1;
    std::filesystem::path outputFile_;
    std::optional<int> rawStatus_;
};

}  // namespace velmora::test
