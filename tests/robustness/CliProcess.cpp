// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "support/TempDir.h"

// Runs the command-line program as a child process and collects its exit status or signal together
// with all it printed. The constructor starts the child with its output going to a file, and
// wait() reads that file once the child has ended. The program's path comes from the environment,
// and without it nothing is started and wait() says so in its output. The raw wait status is
// stored when first obtained, because the system hands it out once, and the other methods look
// there before they touch the process id.
extern char** environ;

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> ChildEnvironment(const std::optional<fs::path>& tmp) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        // The old TMPDIR is left out so that the one appended below is the only entry; 7 is the
        // length of "TMPDIR=".
        if (tmp && std::strncmp(*e, "TMPDIR=", 7) == 0) continue;
        env.emplace_back(*e);
    }
    if (tmp) env.push_back("TMPDIR=" + tmp->string());
    return env;
}

// The pointers lead into the given strings, which must outlive them and stay unchanged. The null
// at the end is how the child finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

std::string CliProcess::Path() {
    const char* path = std::getenv("VELMORA_CLI");
    return path ? path : "";
}

bool CliProcess::HasCommand(const std::string& command) {
    // The blank after the name keeps a command from matching a longer one that begins with it.
    return Run({"--help"}).output.find("velmora-cli " + command + " ") != std::string::npos;
}

CliProcess::Result CliProcess::Run(const std::vector<std::string>& args,
                                   const std::optional<fs::path>& tmp) {
    TempDir scratch;
    CliProcess child(args, scratch.path(), tmp);
    return child.wait();
}

// The file name uses this process's id, not the child's, so children that run at the same time
// need separate folders.
CliProcess::CliProcess(const std::vector<std::string>& args, const fs::path& outputFolder,
                       const std::optional<fs::path>& tmp)
    : outputFile_(outputFolder / ("cli-output-" + std::to_string(::getpid()) + ".txt")) {
    const std::string path = Path();
    if (path.empty()) return;
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args.begin(), args.end());
    auto env = ChildEnvironment(tmp);
    auto argvPointers = Pointers(argv);
    auto envPointers = Pointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // An empty standard input gives a child that asks for input an end of file, so it does not
    // hang waiting.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The actions run in the order added, so standard output must already be the file when
    // standard error is joined to it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argvPointers.data(),
                    envPointers.data()) != 0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
}

CliProcess::~CliProcess() {
    // A child still running is killed and then waited for, so that neither it nor a zombie is left
    // behind.
    if (started() && !finished()) {
        kill();
        wait();
    }
}

bool CliProcess::finished() {
    if (rawStatus_) return true;
    // A child that was not started counts as finished, so a loop polling for the end does not run
    // forever.
    if (!started()) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) rawStatus_ = status;
    return rawStatus_.has_value();
}

void CliProcess::kill() {
    signal(SIGKILL);
}

void CliProcess::signal(int signal) {
    // Once the status has been collected the system may give the id to another process, so no
    // signal is sent any more.
    if (started() && !rawStatus_) ::kill(pid_, signal);
}

CliProcess::Result CliProcess::wait() {
    Result result;
    if (!started()) {
        result.output = "velmora-cli could not be started (is VELMORA_CLI set?)";
        return result;
    }
    if (!rawStatus_) {
        int status = 0;
        // A signal to this process can interrupt the wait while the child still runs, so it is
        // taken up again.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        rawStatus_ = status;
    }
    if (WIFEXITED(*rawStatus_)) result.exitStatus = WEXITSTATUS(*rawStatus_);
    if (WIFSIGNALED(*rawStatus_)) result.signal = WTERMSIG(*rawStatus_);
    result.output = ReadBytes(outputFile_);
    return result;
}

}  // namespace velmora::test
