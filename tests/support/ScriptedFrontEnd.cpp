// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ScriptedFrontEnd.h"

namespace velmora::test {

// Keeps what the front end was told in one ordered log plus typed lists, and lets tests query them
// afterwards. Notices and results pass through showMessage, so they share the "message: " prefix
// that calls can filter on and strip.
std::vector<std::string> ScriptedFrontEnd::calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& line : log) {
        if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
    }
    return out;
}

std::vector<std::string> ScriptedFrontEnd::ordinals() const {
    std::vector<std::string> out;
    for (const auto& p : progressed) {
        // Reports with no packet total are skipped; packet 2 of 3 gives "2/3".
        if (p.step == Step::Unpacking && p.packets > 0) {
            out.push_back(std::to_string(p.packet) + "/" + std::to_string(p.packets));
        }
    }
    return out;
}

Progress ScriptedFrontEnd::lastOf(Step wanted) const {
    // The -1 values mark that no report matched, even when the wanted step is Done itself.
    Progress last{Step::Done, -1, -1, -1, -1};
    for (const auto& p : progressed) {
        if (p.step == wanted) last = p;
    }
    return last;
}

std::vector<ScriptedFrontEnd::Told> ScriptedFrontEnd::told() const {
    std::vector<Told> all;
    for (const Notice& n : notices) all.push_back({n.text, n.file});
    return all;
}

void ScriptedFrontEnd::showMessage(const std::string& text) {
    log.push_back("message: " + text);
}

void ScriptedFrontEnd::notice(const Notice& notice) {
    notices.push_back(notice);
    showMessage(NoticeText(notice, language));
    if (const std::string detail = NoticeDetail(notice, language); !detail.empty()) {
        log.push_back("detail: " + detail);
    }
}

bool ScriptedFrontEnd::ask(const Question& question) {
    questions.push_back(question);
    const std::string text = QuestionText(question, language);
    if (question.kind == Question::Kind::DeleteMergedSources) {
        // The hook runs before the text is recorded, so it sees results without this report.
        if (onResult) onResult();
        results.push_back(text);
    }
    log.push_back("question: " + text);
    // Each question uses up one scripted answer from the front; once they run out, the answer is
    // false.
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

}  // namespace velmora::test
