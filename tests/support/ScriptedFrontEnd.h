// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A front end for tests: records every call in order and answers from a script.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/Language.h"
#include "app/FrontEnd.h"
#include "app/Settings.h"

namespace velmora::test {

class ScriptedFrontEnd : public FrontEnd {
public:
    // Every call, in order: "message: ...", "detail: ...", "question: ...", "yield" (a sign of
    // life); the progress reports are kept apart, in progressed.
    std::vector<std::string> log;
    std::deque<bool> answers;          // for askYesNo; false when empty
    std::vector<std::string> results;  // the final reports, in order

    std::vector<Progress> progressed;
    Step step = Step::Done;  // the last step reported

    // The Merge's packets as they were announced, "n/m".
    std::vector<std::string> ordinals() const;
    // The last report of a step; a report of no step when there was none.
    Progress lastOf(Step wanted) const;

    // Log lines that start with the prefix, with it removed.
    std::vector<std::string> calls(const std::string& prefix) const;

    void progress(const Progress& p) override {
        progressed.push_back(p);
        step = p.step;
    }
    // Logged as "message: " and "detail: " in language, and kept in notices.
    void notice(const Notice& notice) override;
    std::vector<Notice> notices;
    // What a notice told and the file it named.
    struct Told {
        Text text;
        std::string file;
        bool operator==(const Told&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Told& t) {
            return out << "Text " << static_cast<int>(t.text) << " about '" << t.file << "'";
        }
    };
    // The notices so far, in order.
    std::vector<Told> told() const;
    void showMessage(const std::string& text);
    // Logged as its sentence in language; the Merge's report (DeleteMergedSources) is kept in
    // results too.
    bool ask(const Question& question) override;
    std::vector<Question> questions;  // every question asked, in order
    Language language;  // English unless a test sets it
    // The Purge's report as the front ends word it: logged as a message, and kept in results.
    void showResult(const std::string& text);

    void stillWorking() override {
        log.push_back("yield");
        if (onYield) onYield();
    }
    // Run at each sign of life: what another program does meanwhile.
    std::function<void()> onYield;
    // Not logged (it comes often): only the last report and how many there were.
    void packProgress(std::uint64_t done, std::uint64_t total) override {
        lastPackProgress = {done, total};
        ++packProgressReports;
        if (onPackProgress) onPackProgress();
    }
    // Run at each pack progress report: what another program does while the archive is
    // written.
    std::function<void()> onPackProgress;
    // Run as the final report comes, before it is recorded.
    std::function<void()> onResult;
    // A packet held by another run or program: what the wait would say is kept in waits;
    // the hook decides whether to wait (none: the run gives up).
    bool waitForPacket(const std::filesystem::path&, Text waiting) override {
        waits.push_back(waiting);
        return onWaitForPacket && onWaitForPacket(waiting);
    }
    std::vector<Text> waits;
    std::function<bool(Text)> onWaitForPacket;
    std::pair<std::uint64_t, std::uint64_t> lastPackProgress{};
    int packProgressReports = 0;
};

}  // namespace velmora::test
