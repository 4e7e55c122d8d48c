// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ScriptedFrontEnd.h"

#include <algorithm>

#include "staging/PacketNames.h"
#include "staging/SourceList.h"

namespace velmora::test {

void ScriptedFrontEnd::select(const std::vector<std::string>& names) {
    for (const auto& name : names) {
        const auto it = std::find(entries.begin(), entries.end(), name);
        if (it == entries.end()) continue;
        const auto i = static_cast<std::size_t>(it - entries.begin());
        selected[i] = true;
        current = static_cast<int>(i);
    }
}

std::vector<std::string> ScriptedFrontEnd::calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& line : log) {
        if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
    }
    return out;
}

void ScriptedFrontEnd::setStatus(const std::string& text) {
    status = text;
    log.push_back("status: " + text);
}

void ScriptedFrontEnd::setPacketText(const std::string& text) {
    packetText = text;
    log.push_back("packet: " + text);
}

void ScriptedFrontEnd::setGaugeMaximum(int maximum) {
    gaugeMax = maximum;
    log.push_back("gauge max: " + std::to_string(maximum));
}

void ScriptedFrontEnd::setGaugeValue(int value) {
    gauge = value;
    log.push_back("gauge: " + std::to_string(value));
}

void ScriptedFrontEnd::setBusy(bool on) {
    busy = on;
    if (!on) hourglass = false;
    log.push_back(std::string("busy: ") + (on ? "on" : "off"));
}

void ScriptedFrontEnd::setHourglass(bool on) {
    hourglass = on;
    log.push_back(std::string("hourglass: ") + (on ? "on" : "off"));
}

void ScriptedFrontEnd::showMessage(const std::string& text) { log.push_back("message: " + text); }

void ScriptedFrontEnd::showDetail(const std::string& detail) {
    log.push_back("detail: " + detail);
}

bool ScriptedFrontEnd::askYesNo(const std::string& text) {
    log.push_back("question: " + text);
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

void ScriptedFrontEnd::showResult(const std::string& text) {
    if (onResult) onResult();
    results.push_back(text);
    showMessage(text);
}

bool ScriptedFrontEnd::askResultYesNo(const std::string& text) {
    if (onResult) onResult();
    results.push_back(text);
    return askYesNo(text);
}

std::optional<std::string> ScriptedFrontEnd::askText(const std::string& prompt,
                                                     const std::string& defaultAnswer) {
    log.push_back("input: " + prompt + " [" + defaultAnswer + "]");
    if (inputs.empty()) return std::nullopt;
    auto answer = inputs.front();
    inputs.pop_front();
    return answer;
}

std::string ScriptedFrontEnd::sourceEntry(int index) const {
    return entries.at(static_cast<std::size_t>(index));
}

bool ScriptedFrontEnd::isSourceSelected(int index) const {
    return selected.at(static_cast<std::size_t>(index));
}

void ScriptedFrontEnd::deselectSource(int index) {
    selected.at(static_cast<std::size_t>(index)) = false;
    log.push_back("deselect: " + std::to_string(index));
}

void ScriptedFrontEnd::setSourceFolder(const std::string& f) {
    folder = f;
    log.push_back("folder: " + f);
    refreshSources();
}

void ScriptedFrontEnd::setSourcePattern(const std::string& p) {
    pattern = p;
    log.push_back("pattern: " + p);
}

void ScriptedFrontEnd::refreshSources() {
    entries = ListSourcePackets(folder, pattern);
    selected.assign(entries.size(), false);
    current = -1;
    log.push_back("refresh");
}

void ScriptedFrontEnd::recountSelection() {
    const auto n = std::count(selected.begin(), selected.end(), true);
    label4 = SelectionCountText(static_cast<int>(n));
    log.push_back("recount: " + label4);
}

void ScriptedFrontEnd::setDestPacketText(const std::string& text) {
    log.push_back("dest: " + text);
    if (text == destPacket) return;
    destPacket = text;
    setSourcePattern(SourcePatternForDestination(settings_.destinationPacket, false));
    refreshSources();
}

}  // namespace velmora::test
