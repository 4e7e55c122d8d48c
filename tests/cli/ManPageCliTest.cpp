// SPDX-License-Identifier: GPL-3.0-or-later
// The manual page and --help cannot drift apart: the same options for each command, the same
// options described, and the same kinds of fault of check, the kinds the check itself has.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "CliRunner.h"
#include "packet/PacketCheck.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using Names = std::set<std::string>;

const char* const kCommands[] = {"merge", "purge", "info", "check", "export", "search"};

// The manual page's source with roff's "\-" read as "-".
std::string ManPage() {
    std::string page = test::ReadBytes(VELMORA_MAN_PAGE_SOURCE);
    std::string plain;
    for (std::size_t i = 0; i < page.size(); ++i) {
        if (page.compare(i, 2, "\\-") == 0) {
            plain += '-';
            ++i;
        } else {
            plain += page[i];
        }
    }
    return plain;
}

// The text from the line starting with from up to the line starting with to.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    const auto begin = text.find("\n" + from);
    const auto end = text.find("\n" + to, begin + 1);
    if (begin == std::string::npos || end == std::string::npos) return "";
    return text.substr(begin, end - begin);
}

Names LongOptions(const std::string& text) {
    Names names;
    const std::regex option("--([a-z][a-z-]*)");
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) {
        names.insert((*it)[1]);
    }
    return names;
}

// The options in the manual's synopsis of one command (all its forms).
Names ManSynopsisOptions(const std::string& page, const std::string& command) {
    std::istringstream lines(Between(page, ".SH SYNOPSIS", ".SH DESCRIPTION"));
    std::string line, form;
    Names names;
    bool inForm = false;
    while (std::getline(lines, line)) {
        if (line.rfind(".B velmora-cli", 0) == 0) {
            inForm = line.rfind(".B velmora-cli " + command, 0) == 0;
        }
        if (inForm) form += line + "\n";
    }
    return LongOptions(form);
}

// The options in the usage lines of COMMAND --help.
Names HelpUsageOptions(const std::string& help) {
    return LongOptions(help.substr(0, help.find("\n\n")));
}

// The options COMMAND --help describes, one per line starting "    --".
Names HelpDescribedOptions(const std::string& help) {
    Names names;
    std::istringstream lines(help);
    std::string line;
    const std::regex option("^    --([a-z][a-z-]*)");
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, match, option)) names.insert(match[1]);
    }
    return names;
}

TEST(CliManPage, EachCommandHasTheSameOptionsInTheManualAsInItsHelp) {
    const std::string page = ManPage();
    ASSERT_FALSE(page.empty());
    Names described;
    for (const std::string command : kCommands) {
        SCOPED_TRACE(command);
        const auto help = test::RunCli(command + " --help");
        ASSERT_EQ(help.status, 0) << help.err;
        const Names usage = HelpUsageOptions(help.out);
        EXPECT_EQ(ManSynopsisOptions(page, command), usage) << help.out;
        Names withHelp = usage;
        withHelp.insert("help");
        EXPECT_EQ(HelpDescribedOptions(help.out), withHelp) << help.out;
        described.insert(withHelp.begin(), withHelp.end());
    }
    // The manual describes every option, --version included, and no other.
    described.insert("version");
    Names manual;
    std::istringstream lines(Between(page, ".SH OPTIONS", ".SH EXIT STATUS"));
    std::string line, previous;
    while (std::getline(lines, line)) {
        if (previous == ".TP") {
            const Names named = LongOptions(line);
            manual.insert(named.begin(), named.end());
        }
        previous = line;
    }
    EXPECT_EQ(manual, described);
}

TEST(CliManPage, CheckFaultKindsAreTheSameInTheManualTheHelpAndTheCheck) {
    Names kinds;
    for (const auto kind : kPacketFaultKinds) kinds.insert(std::string(FaultKindName(kind)));

    const std::string page = ManPage();
    const std::string list = Between(page, "The kinds are", "A fault");
    Names manual;
    const std::regex bold("^\\.BR? ([a-z-]+)");
    std::istringstream lines(list);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, match, bold)) manual.insert(match[1]);
    }
    EXPECT_EQ(manual, kinds);

    // The help's list: "KIND one of a, b, ... or z;", wrapped over lines.
    const auto help = test::RunCli("check --help");
    std::string text = help.out;
    for (char& c : text) {
        if (c == '\n') c = ' ';
    }
    text = std::regex_replace(text, std::regex(" +"), " ");
    const auto begin = text.find("KIND one of ");
    ASSERT_NE(begin, std::string::npos) << help.out;
    const auto end = text.find(';', begin);
    std::string listed = text.substr(begin + 12, end - begin - 12);
    listed = std::regex_replace(listed, std::regex(" or "), ", ");
    Names helped;
    std::istringstream items(listed);
    std::string item;
    while (std::getline(items, item, ',')) {
        if (!item.empty() && item.front() == ' ') item.erase(0, 1);
        helped.insert(item);
    }
    EXPECT_EQ(helped, kinds) << help.out;
}

}  // namespace
}  // namespace velmora
