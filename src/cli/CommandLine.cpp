// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandLine.h"

#include <getopt.h>

#include <iostream>
#include <sstream>

#include "app/Translatable.h"
#include "cli/CliLanguage.h"

namespace velmora {
namespace {

// Turns a command's option table into getopt_long's tables, reads the arguments through them into
// a ParsedCommandLine, and lays out usage and help from that same table. ParseCommandLine stops at
// the first error and stores its text rather than printing it; AnswerUsageOrHelp then prints the
// error or the help, or returns nothing so that the command can go on. Parser and help both take
// their options from AllOptions, and the parser finds an option again through CodeOf and its index
// in that list, so the list must stay unchanged during a parse.
constexpr int kFirstLongOnly = 256;  // getopt_long's code of a long option without a letter
constexpr std::size_t kOptionColumn = 22;

const OptionSpec kHelpOption{"help", 'h', "", N_("Prints the help of the command.")};

// The command's options with --help after them, as the parser and the help see them.
std::vector<OptionSpec> AllOptions(const CommandSpec& command) {
    std::vector<OptionSpec> all(command.options.begin(), command.options.end());
    // Help must stay last: the parser recognises it by its place at the end of the list, not by
    // its name.
    all.push_back(kHelpOption);
    return all;
}

int CodeOf(const OptionSpec& option, std::size_t index) {
    // Codes from 256 up cannot collide with a letter's. An option without a letter at index 2 gets
    // 258, and the index must be the one in AllOptions' list.
    return option.shortName ? option.shortName : kFirstLongOnly + static_cast<int>(index);
}

// "--name" of "--name=value".
std::string LongNameGiven(std::string_view argument) {
    // Without a "=", find gives npos and the whole argument is kept.
    return std::string(argument.substr(0, argument.find('=')));
}

// The options whose long name starts with what was given after "--".
std::vector<const OptionSpec*> Matching(const std::vector<OptionSpec>& options,
                                        std::string_view given) {
    std::vector<const OptionSpec*> found;
    for (const auto& option : options) {
        // An exact name wins at once, even when it is also the start of a longer one.
        if (option.name == given) return {&option};
        if (option.name.substr(0, given.size()) == given) found.push_back(&option);
    }
    return found;
}

std::string Label(const OptionSpec& option) {
    std::string label = "--" + std::string(option.name);
    // Gives, for example, "--lang NAME" or "--quiet, -q".
    if (!option.valueName.empty()) label += " " + std::string(option.valueName);
    if (option.shortName) label += ", -" + std::string(1, option.shortName);
    return label;
}

}  // namespace

Language ParsedCommandLine::language() const {
    return CliLanguage(value("lang"));
}

bool ParsedCommandLine::has(std::string_view name) const {
    for (const auto& [given, value] : given_) {
        if (given == name) return true;
    }
    return false;
}

std::optional<std::string> ParsedCommandLine::value(std::string_view name) const {
    std::optional<std::string> last;
    for (const auto& [given, value] : given_) {
        // No early return here: a later occurrence replaces an earlier one.
        if (given == name) last = value;
    }
    return last;
}

ParsedCommandLine ParseCommandLine(const CommandSpec& command,
                                   const std::vector<std::string>& args) {
    ParsedCommandLine parsed;
    const std::vector<OptionSpec> options = AllOptions(command);
    // ':' first: a missing value is told apart from an unknown option, and nothing is printed
    // by getopt itself.
    std::string shortOptions = ":";
    // Null-terminated copies of the names, since a string_view need not end in a null. They are
    // all in place before c_str() is taken below; growing the vector after that could leave the
    // pointers dangling.
    std::vector<std::string> names;
    names.reserve(options.size());
    std::vector<option> longOptions;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const auto& spec = options[i];
        const bool takesValue = !spec.valueName.empty();
        if (spec.shortName) {
            shortOptions += spec.shortName;
            if (takesValue) shortOptions += ':';
        }
        names.emplace_back(spec.name);
    }
    for (std::size_t i = 0; i < options.size(); ++i) {
        longOptions.push_back({names[i].c_str(),
                               options[i].valueName.empty() ? no_argument : required_argument,
                               nullptr, CodeOf(options[i], i)});
    }
    // getopt_long finds the end of the table by this all-zero entry.
    longOptions.push_back({nullptr, 0, nullptr, 0});

    std::string program = "velmora-cli " + std::string(command.name);
    // getopt_long wants writable char pointers and reorders them, so it works on copies. Neither
    // program nor storage may change once argv points into them.
    std::vector<std::string> storage(args.begin(), args.end());
    std::vector<char*> argv{program.data()};
    for (auto& arg : storage) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The closing null pointer is not counted.
    const int argc = static_cast<int>(argv.size()) - 1;

    // A command line that cannot be read is told in the locale's language: --lang may be what
    // could not be read. Its catalogue is read only then.
    const auto language = [] { return CliLanguage(); };
    // getopt keeps its position in globals. Without this reset a second parse in the same process
    // would go on from where the first ended, and two threads must not parse at once.
    optind = 0;  // glibc starts afresh
    opterr = 0;
    for (;;) {
        const int code =
            ::getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        if (code == -1) break;
        if (code == ':') {
            // The option without its value is the last argument.
            const std::string given = argv[optind - 1];
            // A long option is named as it was typed, shortened or not. Letters may be grouped, so
            // for "-qx" with x lacking its value the name comes from optopt and is "-x".
            parsed.offending_ = given.rfind("--", 0) == 0 ? LongNameGiven(given)
                                                          : "-" + std::string(1, char(optopt));
            parsed.error_ = Say(language(), N_("option %s needs a value"), {parsed.offending_});
            for (std::size_t i = 0; i < options.size(); ++i) {
                // optopt holds the same code that CodeOf gave the table, so letters and long
                // options are both found here, and the message ends in the value's name, such as
                // "(NAME)".
                if (CodeOf(options[i], i) == optopt) {
                    parsed.error_ += " (" + std::string(options[i].valueName) + ")";
                }
            }
            return parsed;
        }
        if (code == '?') {
            const OptionSpec* known = nullptr;
            for (std::size_t i = 0; i < options.size(); ++i) {
                if (CodeOf(options[i], i) == optopt) known = &options[i];
            }
            // optopt is 0 for a long option that matched nothing or too much, the offending letter
            // for an unknown short one, and the option's code for a known one.
            if (optopt != 0 && known) {
                // Only "--name=value" of an option without a value fails on a known option.
                parsed.offending_ = "--" + std::string(known->name);
                parsed.error_ = Say(language(), N_("option %s takes no value"), {parsed.offending_});
            } else if (optopt != 0) {
                parsed.offending_ = "-" + std::string(1, char(optopt));
                parsed.error_ = Say(language(), N_("unknown option %s"), {parsed.offending_});
            } else {
                // An unknown or ambiguous long option: getopt_long has stepped past it.
                parsed.offending_ = LongNameGiven(argv[optind - 1]);
                // getopt_long does not say which names it hesitated between, so the prefix search
                // is repeated without the "--". With options lang and list, "--l" finds two and
                // both are listed; "--x" finds none and is unknown.
                const auto found = Matching(options, parsed.offending_.substr(2));
                if (found.size() > 1) {
                    parsed.error_ =
                        Say(language(), N_("ambiguous option %s"), {parsed.offending_}) + " (";
                    for (std::size_t i = 0; i < found.size(); ++i) {
                        parsed.error_ += (i ? ", --" : "--") + std::string(found[i]->name);
                    }
                    parsed.error_ += ")";
                } else {
                    parsed.error_ = Say(language(), N_("unknown option %s"), {parsed.offending_});
                }
            }
            return parsed;
        }
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (CodeOf(options[i], i) != code) continue;
            if (&options[i] == &options.back()) {
                // Reading goes on after --help, so an error further along is still recorded and
                // takes precedence in AnswerUsageOrHelp.
                parsed.helpAsked_ = true;
            } else {
                // optarg is null for an option without a value. It is stored with an empty string,
                // so has() finds it and value() gives "" rather than nothing.
                parsed.given_.emplace_back(std::string(options[i].name), optarg ? optarg : "");
            }
        }
    }
    // By now glibc has moved the operands behind the options, so they are what remains from optind
    // on, in their given order.
    for (int i = optind; i < argc; ++i) parsed.operands_.emplace_back(argv[i]);
    return parsed;
}

std::string Wrap(std::string_view text, std::size_t indent, std::size_t startColumn) {
    std::string out;
    std::size_t column = startColumn;
    // With a nonzero startColumn nothing is put before the first word, so any gap after the
    // caller's text is the caller's to write.
    if (startColumn == 0) {
        out.append(indent, ' ');
        column = indent;
    }
    bool lineEmpty = true;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t space = text.find(' ', pos);
        const std::string_view word = text.substr(
            pos, space == std::string_view::npos ? std::string_view::npos : space - pos);
        pos = space == std::string_view::npos ? text.size() : space + 1;
        // Runs of blanks give empty words, which are dropped, so they shrink to one blank.
        if (word.empty()) continue;
        // The 1 is the blank before the word. At column 70 a word of 8 ends at 79 and stays, one
        // of 9 moves down. A word wider than the line is not split: on an empty line it is written
        // whole.
        if (!lineEmpty && column + 1 + word.size() > kHelpWidth) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineEmpty = false;
    }
    return out + '\n';
}

std::string CommandUsage(const CommandSpec& command, const Language& language, bool first) {
    std::string out;
    std::istringstream lines{std::string(command.usage)};
    std::string line;
    const std::string lead = "velmora-cli " + std::string(command.name);
    const std::string usage(language.text(UsageLead()));
    while (std::getline(lines, line)) {
        // Only the first line carries the lead; the others get blanks of the translated lead's
        // width, so that the commands line up. A caller listing several commands passes first as
        // false to go on under the same lead.
        out += first ? usage : std::string(usage.size(), ' ');
        first = false;
        // A line too long goes on under the command's first option.
        const std::size_t used = usage.size();
        out += lead + " ";
        // For "merge" in English the indent is 7 + 17 + 1 = 25.
        out += Wrap(line, used + lead.size() + 1, used + lead.size() + 1);
    }
    return out;
}

std::string CommandSection(const CommandSpec& command, const Language& language) {
    std::string out;
    std::istringstream paragraphs{
        command.descriptionValue.empty()
            ? std::string(language.text(command.description))
            : Say(language, command.description, {command.descriptionValue})};
    std::string paragraph;
    const std::string lead = "  " + std::string(command.name);
    bool first = true;
    while (std::getline(paragraphs, paragraph)) {
        // The description starts at column 10: "  merge" takes 7 and gets 3 blanks. A command's
        // name may have at most 8 characters, since the unsigned difference would otherwise wrap
        // round.
        out += first ? lead + std::string(10 - lead.size(), ' ') : "";
        out += Wrap(paragraph, 10, first ? 10 : 0);
        first = false;
    }
    for (const auto& option : AllOptions(command)) {
        const std::string label = "    " + Label(option);
        out += label;
        // At least two blanks must part label and help. A label of 20 columns still shares its
        // line; one of 21 stands alone, with the help beneath it.
        if (label.size() + 2 > kOptionColumn) {
            out += '\n' + Wrap(language.text(option.help), kOptionColumn, 0);
        } else {
            out += std::string(kOptionColumn - label.size(), ' ');
            out += Wrap(language.text(option.help), kOptionColumn, kOptionColumn);
        }
    }
    return out;
}

std::string CommandHelp(const CommandSpec& command, const Language& language) {
    return CommandUsage(command, language) + "\n" + CommandSection(command, language);
}

std::string_view UsageLead() {
    return N_("usage: ");
}

int UsageError(const CommandSpec& command, const Language& language, std::string_view english,
               std::initializer_list<std::string_view> values) {
    const std::string lead = "velmora-cli " + std::string(command.name);
    std::cerr << lead << ": " << Say(language, english, values) << "\n"
              << CommandUsage(command, language)
              << Say(language, N_("Try '%s --help' for more.\n"), {lead});
    return 2;
}

std::optional<int> AnswerUsageOrHelp(const CommandSpec& command, const ParsedCommandLine& line) {
    // The error comes before the help: "--bogus --help" exits with 2. It is told in the locale's
    // language, as parsing may have stopped before --lang was reached.
    if (!line.error().empty()) return UsageError(command, CliLanguage(), line.error());
    if (line.helpAsked()) {
        std::cout << CommandHelp(command, line.language());
        return 0;
    }
    return std::nullopt;
}

}  // namespace velmora
