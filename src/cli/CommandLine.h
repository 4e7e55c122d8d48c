// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One command's options, described once: the parser reads the command line by them and the
// help prints them. The reading is glibc's getopt_long, which gives the GNU habits for free and
// adds no dependency: options anywhere among the operands, "--" ends them, "--opt=value" and
// "--opt value" alike, a long option shortened while it stays unambiguous.

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/Language.h"

namespace velmora {

struct OptionSpec {
    std::string_view name;       // the long name, without "--"
    char shortName = 0;          // 0: none
    std::string_view valueName;  // empty: the option takes no value
    std::string_view help;       // one paragraph, wrapped by the help; marked N_()
};

struct CommandSpec {
    std::string_view name;
    // The usage lines, each without "usage: velmora-cli ", one per line.
    std::string_view usage;
    // What the command does: paragraphs parted by "\n", wrapped by the help; marked N_().
    std::string_view description;
    std::span<const OptionSpec> options;
    // What stands for "%s" in the description (a list the program knows), if anything.
    std::string_view descriptionValue = {};
};

// The width the help keeps within.
inline constexpr std::size_t kHelpWidth = 79;

class ParsedCommandLine {
public:
    bool has(std::string_view name) const;
    // The language of the command's texts: --lang when the command has it and it was given,
    // else the locale's.
    Language language() const;
    // The value given to the option's last occurrence.
    std::optional<std::string> value(std::string_view name) const;
    const std::vector<std::string>& operands() const { return operands_; }
    // --help or -h was given: the command's help is wanted, nothing else.
    bool helpAsked() const { return helpAsked_; }
    // Why the command line cannot be read, naming the option; empty when it could.
    const std::string& error() const { return error_; }
    // The option the error names as given ("-5", "--bogus"); empty when none.
    const std::string& offending() const { return offending_; }

private:
    friend ParsedCommandLine ParseCommandLine(const CommandSpec&, const std::vector<std::string>&);

    std::vector<std::pair<std::string, std::string>> given_;  // long name, value
    std::vector<std::string> operands_;
    bool helpAsked_ = false;
    std::string error_;
    std::string offending_;
};

// Reads the arguments after the command's name. --help and -h are every command's own.
ParsedCommandLine ParseCommandLine(const CommandSpec& command,
                                   const std::vector<std::string>& args);

// "usage: ", in English.
std::string_view UsageLead();
// The usage lines of the command, "usage: " before the first.
std::string CommandUsage(const CommandSpec& command, const Language& language, bool first = true);
// usage, description and options of one command, for COMMAND --help.
std::string CommandHelp(const CommandSpec& command, const Language& language);
// The description and options of one command, for the help of every command.
std::string CommandSection(const CommandSpec& command, const Language& language);
// text wrapped to kHelpWidth, every line after "indent" blanks; the first goes on from
// startColumn, where the caller's text ends (0: it starts a line, indented as well).
std::string Wrap(std::string_view text, std::size_t indent, std::size_t startColumn);

// Prints "velmora-cli COMMAND: why", the command's usage and where to read more, on standard
// error, in the language (why: an English text marked N_(), its "%s" filled with the values);
// returns the usage error's exit status.
int UsageError(const CommandSpec& command, const Language& language, std::string_view why,
               std::initializer_list<std::string_view> values = {});

// When the command line is a usage error or asks for the command's help: answers it and gives
// the exit status. Nothing when the command has work to do.
std::optional<int> AnswerUsageOrHelp(const CommandSpec& command, const ParsedCommandLine& line);

}  // namespace velmora
