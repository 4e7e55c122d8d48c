#include "cli/CliFrontEnd.h"

#include <unistd.h>

#include <iostream>

namespace velmora {

void CliFrontEnd::setSources(std::vector<std::string> entries) {
    entries_ = std::move(entries);
    selected_.assign(entries_.size(), true);
}

void CliFrontEnd::line(const std::string& text) {
    if (!text.empty()) out_ << text << '\n' << std::flush;
}

bool CliFrontEnd::askYesNo(const std::string& text) {
    line(text);
    switch (questions_) {
        case Answer::Yes:
            return true;
        case Answer::No:
            return false;
        case Answer::AskTerminal:
            break;
    }
    if (!::isatty(STDIN_FILENO)) return false;
    out_ << "[y/N] " << std::flush;
    std::string reply;
    std::getline(std::cin, reply);
    return !reply.empty() && (reply[0] == 'y' || reply[0] == 'Y' || reply[0] == 's' ||
                              reply[0] == 'S');
}

bool CliFrontEnd::waitForPacket(const std::string& waitingText) {
    if (!waitForPacket_) return false;
    line(waitingText);
    return true;
}

std::optional<std::string> CliFrontEnd::askText(const std::string&, const std::string&) {
    return inputAnswer_;
}

std::string CliFrontEnd::sourceEntry(int index) const {
    return entries_.at(static_cast<std::size_t>(index));
}

bool CliFrontEnd::isSourceSelected(int index) const {
    return selected_.at(static_cast<std::size_t>(index));
}

void CliFrontEnd::deselectSource(int index) { selected_.at(static_cast<std::size_t>(index)) = false; }

}  // namespace velmora
