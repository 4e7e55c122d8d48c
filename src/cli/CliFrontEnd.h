// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line's side of an operation: status texts and the result go to standard output
// one line each, failures and refusals to standard error; questions are answered from the
// options (or asked on the terminal).

#include <iostream>
#include <map>
#include <string>

#include "app/Language.h"
#include "app/FrontEnd.h"

namespace velmora {

class CliFrontEnd : public FrontEnd {
public:
    enum class Answer { Yes, No, AskTerminal };

    CliFrontEnd(std::ostream& out, Answer questions)
        : out_(out), err_(std::cerr), questions_(questions) {}

    // Only the result reaches standard output: no status texts, no questions answered by the
    // options.
    void setQuiet(bool quiet) { quiet_ = quiet; }
    // The language of the front end's own texts (the terminal's prompt and its refusal).
    void setLanguage(Language language) { language_ = std::move(language); }

    // Whether to wait for another run, or another program, that holds the destination packet
    // (--no-wait: no).
    void setWaitForPacket(bool wait) { waitForPacket_ = wait; }
    // The option that answers the questions (--delete-sources, --yes), said with the answer.
    void setAnsweringOption(std::string option) { answeringOption_ = std::move(option); }
    // A packet the operation names entry is told as the user gave it.
    void nameAs(const std::string& entry, const std::string& given) { shownNames_[entry] = given; }

    // The exit status of a run that rebuilt DEST (0, or 3 with sources refused): 3, with the
    // write failure on standard error, when the report could not all be written to standard
    // output. The packet is what a script acts on; a lost report must not read as a run that
    // stopped.
    int rebuiltStatus(int status);

    // A line for each step, and one for each Merge's source packet, "Packet n of m.": a
    // counting step has its line once, however often its count grows.
    void progress(const Progress& progress) override;
    // "FILE: " and the notice's text on standard error, then its detail; a missing file in
    // the command line's own words.
    void notice(const Notice& notice) override;
    void showMessage(const std::string& text);
    // The Merge's report (DeleteMergedSources) on standard output, even under --quiet, and
    // answered from the options: with the answer and the option that gave it, or, without
    // the option, the report and that the sources were kept (nothing is asked). The others
    // answered from the options (said so) or on the terminal.
    bool ask(const Question& question) override;
    // The Purge's report on standard output, even under --quiet. A closing status held back
    // for it (holdClosingStatus) follows it.
    void showResult(const std::string& text);
    // The line of the step Done waits for showResult: the report comes before "Ready".
    void holdClosingStatus() { holdDone_ = true; }
    // On standard error, after the message it explains.
    void showDetail(const std::string& detail);
    bool waitForPacket(const std::filesystem::path& archive, Text waiting) override;

private:
    void status(const std::string& text);
    // text and a line end on stream, flushed; a failure on standard output is kept.
    void line(std::ostream& stream, const std::string& text);
    std::string shown(const std::string& entry) const;
    // " Yes (--option)": said after a question the options answered.
    std::string answeredYes() const;
    bool askYesNo(const std::string& text);
    bool askResultYesNo(const std::string& text);

    std::ostream& out_;
    std::ostream& err_;  // failures, refusals, and questions asked on the terminal
    bool quiet_ = false;
    Language language_;
    Answer questions_;
    Step lastStep_ = Step::Done;
    bool holdDone_ = false;
    bool doneHeld_ = false;  // Done came while held back
    bool waitForPacket_ = true;
    std::string answeringOption_;
    std::map<std::string, std::string> shownNames_;
    int outputError_ = 0;  // errno of the first write standard output refused; 0: none
    bool outputFailed_ = false;
};

}  // namespace velmora
