// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Question.h"

#include "app/Texts.h"
#include "purge/KeepDays.h"

namespace velmora {

std::string QuestionText(const Question& q, std::string_view language) {
    const auto text = [language](Text id) { return std::string(Tr(id, language)); };
    switch (q.kind) {
        case Question::Kind::RenameDestination:
            return text(Text::RenameOfferBefore) + q.prefix + text(Text::RenameOfferAfter);
        case Question::Kind::ReplaceExisting:
            return text(Text::NameTakenBefore) + q.prefix + text(Text::NameTakenAfter);
        case Question::Kind::DeleteMergedSources: {
            std::string leftOut;
            for (const auto& [source, count] : q.leftOut) {
                leftOut += (leftOut.empty() ? text(Text::MessagesLeftOut) : std::string(", ")) +
                           source + ": " + std::to_string(count);
            }
            if (!leftOut.empty()) leftOut += ". ";
            return leftOut + text(Text::MergeDoneBefore) + std::to_string(q.messages) +
                   text(Text::MergeDoneAfter);
        }
        case Question::Kind::ConfirmPurge:
            break;
    }
    // Beyond the days, what the options keep and where the purged mail goes.
    std::string sentence =
        text(Text::PurgeQuestionBefore) + FormatDays(q.days) + text(Text::PurgeQuestionAfter);
    if (q.keepMarked) sentence += text(Text::PurgeKeepsMarked);
    if (q.keepUnread) sentence += text(Text::PurgeKeepsUnread);
    if (!q.archive.empty()) {
        sentence +=
            text(Text::PurgeSavesInBefore) + q.archive.string() + text(Text::PurgeSavesInAfter);
    }
    return sentence;
}

}  // namespace velmora
