// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ScriptedFrontEnd.h"

namespace velmora::test {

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

void ScriptedFrontEnd::showMessage(const std::string& text) {
    log.push_back("message: " + text);
}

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

}  // namespace velmora::test
