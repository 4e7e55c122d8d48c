// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliFrontEnd.h"

#include "cli/CliLanguage.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "app/Texts.h"
#include "cli/CliTexts.h"
#include "cli/Commands.h"

namespace velmora {

void CliFrontEnd::line(std::ostream& stream, const std::string& text) {
    if (text.empty()) return;
    errno = 0;
    stream << text << '\n' << std::flush;
    if (&stream == &out_ && !stream && !outputFailed_) {
        outputFailed_ = true;
        outputError_ = errno;
    }
}

std::string CliFrontEnd::shown(const std::string& entry) const {
    const auto given = shownNames_.find(entry);
    return given == shownNames_.end() ? entry : given->second;
}

int CliFrontEnd::rebuiltStatus(int status) {
    errno = 0;
    if (std::fflush(stdout) != 0 && !outputFailed_) {
        outputFailed_ = true;
        outputError_ = errno;
    }
    if (!outputFailed_ && !std::ferror(stdout) && out_.good()) return status;
    err_ << "velmora-cli: " << Tr(CliText::ReportNotWritten, language_);
    if (outputError_ != 0) err_ << " (" << std::strerror(outputError_) << ")";
    err_ << Tr(CliText::ReportNotWrittenAfter, language_) << '\n' << std::flush;
    return kExitSomeRefused;
}

std::string CliFrontEnd::answeredYes() const {
    return std::string(Tr(CliText::AnswerGivenYes, language_)) + answeringOption_ + ")";
}

void CliFrontEnd::status(const std::string& text) {
    if (!quiet_) line(out_, text);
}

void CliFrontEnd::progress(const Progress& progress) {
    if (progress.step == Step::Done && holdDone_) {
        doneHeld_ = true;
        return;
    }
    const bool counting = progress.step == Step::Merging || progress.step == Step::Purging;
    // Merging reported twice in a row prints one line, but Unpacking reported for packets 1 and 2
    // prints for both, since it is no counting step.
    const bool again = counting && progress.step == lastStep_;
    lastStep_ = progress.step;
    if (again) return;
    if (progress.step == Step::Unpacking && progress.packets > 0) {
        status(PacketOrdinalText(progress.packet, progress.packets, language_));
    }
    status(std::string(Tr(StepText(progress.step), language_)));
}

void CliFrontEnd::notice(const Notice& notice) {
    const std::string file = shown(notice.file);
    // The window's words for a missing packet speak of its work directory.
    if (notice.text == Text::PacketFileMissing || notice.explanation == Text::PacketFileMissing) {
        showMessage(file + ": " + std::string(Tr(CliText::NoSuchPacket, language_)));
        return;
    }
    std::string text = NoticeText(notice, language_);
    if (!notice.file.empty()) {
        // Named first, as a command line names the file a message is about, unless the
        // sentence names it already.
        if (const auto at = text.find(notice.file); at != std::string::npos) {
            text.replace(at, notice.file.size(), file);
        } else {
            text = file + ": " + text;
        }
    }
    showMessage(text);
    showDetail(NoticeDetail(notice, language_));
}

void CliFrontEnd::showMessage(const std::string& text) {
    if (!text.empty()) err_ << "velmora-cli: " << text << '\n' << std::flush;
}

void CliFrontEnd::showResult(const std::string& text) {
    line(out_, text);
    holdDone_ = false;
    if (doneHeld_) progress({Step::Done});
    doneHeld_ = false;
}

void CliFrontEnd::showDetail(const std::string& detail) {
    if (!detail.empty()) err_ << "velmora-cli: " << SayDetail(language_, detail) << '\n' << std::flush;
}

bool CliFrontEnd::ask(const Question& question) {
    const std::string text = QuestionText(question, language_);
    return question.kind == Question::Kind::DeleteMergedSources ? askResultYesNo(text)
                                                                : askYesNo(text);
}

bool CliFrontEnd::askYesNo(const std::string& text) {
    if (questions_ != Answer::AskTerminal) {
        // Answered already: the question with its answer and the option that gave it.
        const bool yes = questions_ == Answer::Yes;
        if (yes) status(text + answeredYes());
        return yes;
    }
    if (!::isatty(STDIN_FILENO)) {
        // Not asked: the question and why it was refused, on one line.
        err_ << "velmora-cli: " << text << ' ' << Tr(Text::NoTerminalToAnswer, language_) << '\n'
             << std::flush;
        return false;
    }
    line(err_, text);
    err_ << Tr(Text::AnswerYesNo, language_) << std::flush;
    std::string reply;
    std::getline(std::cin, reply);
    return !reply.empty() &&
           (reply[0] == 'y' || reply[0] == 'Y' || reply[0] == 's' || reply[0] == 'S');
}

bool CliFrontEnd::askResultYesNo(const std::string& text) {
    if (questions_ == Answer::AskTerminal) return askYesNo(text);
    if (questions_ == Answer::Yes) {
        line(out_, text + answeredYes());
        return true;
    }
    // Nothing is asked: the report is the question's text up to the end of the sentence that
    // gives the count (what it says before that, the messages left out, included), then what
    // was done.
    const std::string after(Tr(Text::MergeDoneAfter, language_));
    const auto at = text.rfind(after);
    const std::string report =
        at == std::string::npos ? text : text.substr(0, at + after.find('.') + 1);
    line(out_, report + " " + std::string(Tr(CliText::SourcesKept, language_)));
    return false;
}

bool CliFrontEnd::waitForPacket(const std::filesystem::path&, Text waiting) {
    if (!waitForPacket_) return false;
    // A notice, not the report: on standard error, even under --quiet.
    err_ << "velmora-cli: " << Tr(waiting, language_) << '\n' << std::flush;
    return true;
}

}  // namespace velmora
