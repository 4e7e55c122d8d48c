// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliFrontEnd.h"

#include <unistd.h>

#include <iostream>

#include "app/Texts.h"

namespace velmora {

namespace {

void Line(std::ostream& stream, const std::string& text) {
    if (!text.empty()) stream << text << '\n' << std::flush;
}

}  // namespace

void CliFrontEnd::status(const std::string& text) {
    if (!quiet_) Line(out_, text);
}

void CliFrontEnd::progress(const Progress& progress) {
    if (progress.step == Step::Done && holdDone_) {
        doneHeld_ = true;
        return;
    }
    const bool counting = progress.step == Step::Merging || progress.step == Step::Purging;
    const bool again = counting && progress.step == lastStep_;
    lastStep_ = progress.step;
    if (again) return;
    if (progress.step == Step::Unpacking && progress.packets > 0) {
        status(PacketOrdinalText(progress.packet, progress.packets, language_));
    }
    status(std::string(Tr(StepText(progress.step), language_)));
}

void CliFrontEnd::notice(const Notice& notice) {
    showMessage(NoticeText(notice, language_));
    showDetail(NoticeDetail(notice, language_));
}

void CliFrontEnd::showMessage(const std::string& text) {
    if (!text.empty()) err_ << "velmora-cli: " << text << '\n' << std::flush;
}

void CliFrontEnd::showResult(const std::string& text) {
    Line(out_, text);
    holdDone_ = false;
    if (doneHeld_) progress({Step::Done});
    doneHeld_ = false;
}

void CliFrontEnd::showDetail(const std::string& detail) {
    if (!detail.empty()) err_ << "velmora-cli: " << detail << '\n' << std::flush;
}

bool CliFrontEnd::ask(const Question& question) {
    const std::string text = QuestionText(question, language_);
    return question.kind == Question::Kind::DeleteMergedSources ? askResultYesNo(text)
                                                                : askYesNo(text);
}

bool CliFrontEnd::askYesNo(const std::string& text) {
    if (questions_ != Answer::AskTerminal) {
        status(text);
        return questions_ == Answer::Yes;
    }
    Line(err_, text);
    if (!::isatty(STDIN_FILENO)) {
        err_ << "velmora-cli: " << Tr(Text::NoTerminalToAnswer, language_) << '\n' << std::flush;
        return false;
    }
    err_ << Tr(Text::AnswerYesNo, language_) << std::flush;
    std::string reply;
    std::getline(std::cin, reply);
    return !reply.empty() &&
           (reply[0] == 'y' || reply[0] == 'Y' || reply[0] == 's' || reply[0] == 'S');
}

bool CliFrontEnd::askResultYesNo(const std::string& text) {
    if (questions_ == Answer::AskTerminal) return askYesNo(text);
    Line(out_, text);
    return questions_ == Answer::Yes;
}

bool CliFrontEnd::waitForPacket(const std::filesystem::path&, Text waiting) {
    if (!waitForPacket_) return false;
    // A notice, not the report: on standard error, even under --quiet.
    err_ << "velmora-cli: " << Tr(waiting, language_) << '\n' << std::flush;
    return true;
}

}  // namespace velmora
