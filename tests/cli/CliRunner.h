// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a velmora-cli binary as a user would, standard output and standard error apart.

#include <filesystem>
#include <string>

namespace velmora::test {

struct CliRun {
    int status = -1;  // exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// The binary CTest names in VELMORA_CLI; empty when it is not set.
std::filesystem::path CliBinary();
// Runs binary with the arguments (already quoted for the shell), standard input empty, in a
// locale that asks for no language; environment ("NAME=value ...") is set on top.
CliRun RunProgram(const std::filesystem::path& binary, const std::string& arguments,
                  const std::string& environment = "");
// RunProgram(CliBinary(), arguments, environment).
CliRun RunCli(const std::string& arguments, const std::string& environment = "");
// A path quoted for the shell.
std::string Quoted(const std::filesystem::path& path);

}  // namespace velmora::test
