// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliRunner.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "support/TempDir.h"

namespace velmora::test {

// An unset variable gives an empty path, which RunProgram turns into an error text instead of
// running a command.
std::filesystem::path CliBinary() {
    const char* cli = std::getenv("VELMORA_CLI");
    return cli ? std::filesystem::path(cli) : std::filesystem::path();
}

std::string Quoted(const std::filesystem::path& path) {
    std::string quoted = "'";
    for (const char c : path.string()) {
        // A single-quoted shell word cannot hold a single quote, so the word is closed, an escaped
        // quote is added and the word is opened again: it's becomes 'it'\''s'.
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

CliRun RunProgram(const std::filesystem::path& binary, const std::string& arguments,
                  const std::string& environment) {
    CliRun run;
    if (binary.empty()) {
        run.err = "VELMORA_CLI is not set";
        return run;
    }
    TempDir scratch;
    const auto errors = scratch / "stderr";
    // The language follows the locale: the one the test asks for, else none.
    const std::string command = "env LANGUAGE= LC_ALL= LC_MESSAGES= LANG=C.UTF-8 " + environment + " " +
                                Quoted(binary) + " " + arguments + " </dev/null 2>" +
                                Quoted(errors);
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        run.err = "popen failed";
        return run;
    }
    std::array<char, 4096> chunk{};
    while (const auto n = std::fread(chunk.data(), 1, chunk.size(), pipe)) {
        run.out.append(chunk.data(), n);
    }
    // pclose waits for the command to end, so the file of standard error is complete when it is
    // read below.
    const int raw = ::pclose(pipe);
    // A program ended by a signal did not exit normally and gets -1, the value a run given up
    // above keeps.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.err = ReadBytes(errors);
    return run;
}

CliRun RunCli(const std::string& arguments, const std::string& environment) {
    return RunProgram(CliBinary(), arguments, environment);
}

}  // namespace velmora::test
