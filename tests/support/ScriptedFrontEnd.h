// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A front end for tests: records every call in order and answers from a script.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/FrontEnd.h"
#include "app/Settings.h"

namespace velmora::test {

class ScriptedFrontEnd : public FrontEnd {
public:
    // The settings are read by the DestPacket change handler.
    explicit ScriptedFrontEnd(const Settings& settings) : settings_(settings) {}

    // Every call, in order: "status: ...", "packet: ...", "message: ...", "detail: ...",
    // "question: ...", "input: prompt [default]", "busy: on/off", "hourglass: on/off",
    // "gauge max: n", "gauge: n", "deselect: i", "dest: text", "pattern: p", "folder: f",
    // "refresh", "recount: ( n Sel.)", "yield".
    std::vector<std::string> log;
    std::deque<bool> answers;                          // for askYesNo; false when empty
    std::deque<std::optional<std::string>> inputs;     // for askText; cancel when empty
    std::vector<std::string> results;                  // the final reports, in order

    // Source list state.
    std::string folder;
    std::string pattern = "NONE.*";
    std::vector<std::string> entries;
    std::vector<bool> selected;
    int current = -1;
    std::string label4 = "(0 Sel.)";
    std::string destPacket = "*";
    std::string status;
    std::string packetText;
    int gaugeMax = 0;
    int gauge = 0;
    bool busy = false;
    bool hourglass = false;

    // Selects the named entries (after a refresh); the last becomes the current entry.
    void select(const std::vector<std::string>& names);
    // Log lines that start with the prefix, with it removed.
    std::vector<std::string> calls(const std::string& prefix) const;

    void setStatus(const std::string& text) override;
    void setPacketText(const std::string& text) override;
    void setGaugeMaximum(int maximum) override;
    void setGaugeValue(int value) override;
    int gaugeValue() const override { return gauge; }
    int gaugeMaximum() const override { return gaugeMax; }
    void setBusy(bool on) override;
    void setHourglass(bool on) override;
    void showMessage(const std::string& text) override;
    bool askYesNo(const std::string& text) override;
    // Logged as a message and a question are, and kept in results; the question is answered
    // by askYesNo.
    void showResult(const std::string& text) override;
    bool askResultYesNo(const std::string& text) override;
    void showDetail(const std::string& detail) override;
    std::optional<std::string> askText(const std::string& prompt,
                                       const std::string& defaultAnswer) override;
    int sourceCount() const override { return static_cast<int>(entries.size()); }
    std::string sourceEntry(int index) const override;
    bool isSourceSelected(int index) const override;
    void deselectSource(int index) override;
    int currentSourceIndex() const override { return current; }
    void setSourceFolder(const std::string& f) override;
    void setSourcePattern(const std::string& p) override;
    void refreshSources() override;
    void recountSelection() override;
    void setDestPacketText(const std::string& text) override;
    void yield() override {
        log.push_back("yield");
        if (onYield) onYield();
    }
    // Run at each yield: what another program does meanwhile.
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
    std::pair<std::uint64_t, std::uint64_t> lastPackProgress{};
    int packProgressReports = 0;

private:
    const Settings& settings_;
};

}  // namespace velmora::test
