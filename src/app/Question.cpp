// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Question.h"

#include "app/Texts.h"
#include "purge/KeepDays.h"

namespace velmora {
namespace {

// More areas than this are summed up as "and n from other areas".
constexpr std::size_t kAreasNamed = 8;

// Begins with a blank so that the sentence can follow another directly: name "a.999" with 12
// messages and no newest date gives " a.999 holds 12 messages." The unreadable case returns early
// because its text brings its own full stop.
std::string Holds(const std::string& name, const std::optional<PacketHoldings>& holds,
                  const Language& language) {
    // Tr gives a string_view, which + does not join to a std::string, hence the copy.
    const auto text = [language](Text id) { return std::string(Tr(id, language)); };
    if (!holds) return " " + name + text(Text::HoldsUnreadable);
    std::string said = " " + name + text(Text::HoldsBefore) + std::to_string(holds->messages) +
                       text(Text::HoldsMessages);
    if (!holds->newest.empty()) said += text(Text::HoldsNewest) + holds->newest;
    return said + ".";
}

// NameTakenAfter starts with "999", so the prefix has to bring its own dot: "kestrove." reads
// "Warning: kestrove.999 is already in ...".
std::string ReplaceText(const Question& q, const Language& language) {
    const auto text = [language](Text id) { return std::string(Tr(id, language)); };
    std::string said = text(Text::NameTakenBefore) + q.prefix + text(Text::NameTakenAfter);
    // Without the names there is nothing to compare, and the plain warning stands alone.
    if (q.replacedName.empty()) return said;
    said += Holds(q.replacedName, q.replacedHolds, language);
    said += Holds(q.chosenName, q.chosenHolds, language);
    if (q.toTrash) said += " " + q.replacedName + text(Text::ReplaceToTrash);
    return said;
}

// How many of the packet's messages go, and from which areas.
std::string GoingText(const Question& q, const Language& language) {
    const auto text = [language](Text id) { return std::string(Tr(id, language)); };
    std::string said = text(Text::PurgeGoingBefore) + std::to_string(q.going) +
                       text(Text::PurgeGoingOf) + std::to_string(q.total) +
                       text(Text::PurgeGoingDays) + FormatDays(q.days) +
                       text(Text::PurgeGoingOlder);
    std::int64_t others = 0;
    for (std::size_t i = 0; i < q.goingFrom.size(); ++i) {
        const auto& area = q.goingFrom[i];
        // Past the eighth area only the messages are added up: with ten areas whose last two lose
        // 2 and 5, the sentence ends " and 7 from other areas".
        if (i >= kAreasNamed) {
            others += area.messages;
            continue;
        }
        said += (i == 0 ? ": " : ", ") + std::to_string(area.messages) +
                text(Text::PurgeGoingArea) + area.area;
    }
    if (others > 0) {
        said += text(Text::PurgeGoingMoreBefore) + std::to_string(others) +
                text(Text::PurgeGoingMoreAfter);
    }
    return said + ".";
}

}  // namespace

// Three kinds return from inside the switch; ConfirmPurge breaks out of it and is put together
// below, one optional sentence after another.
std::string QuestionText(const Question& q, const Language& language) {
    const auto text = [language](Text id) { return std::string(Tr(id, language)); };
    switch (q.kind) {
        case Question::Kind::RenameDestination:
            return text(Text::RenameOfferBefore) + q.prefix + text(Text::RenameOfferAfter);
        case Question::Kind::ReplaceExisting:
            return ReplaceText(q, language);
        case Question::Kind::DeleteMergedSources: {
            std::string leftOut;
            for (const auto& [source, count] : q.leftOut) {
                // The heading goes before the first source and a comma before the later ones:
                // a.mo1 with 2 and b.mo1 with 1 end in "left out: a.mo1: 2, b.mo1: 1". An empty
                // leftOut adds neither heading nor full stop.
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
    // An uncounted question still holds zeros, which would read as "0 of the 0 messages go", so
    // the counts are left out.
    if (q.counted) sentence += GoingText(q, language);
    if (q.keepMarked) sentence += text(Text::PurgeKeepsMarked);
    if (q.keepUnread) sentence += text(Text::PurgeKeepsUnread);
    if (!q.archive.empty()) {
        sentence +=
            text(Text::PurgeSavesInBefore) + q.archive.string() + text(Text::PurgeSavesInAfter);
    }
    return sentence;
}

}  // namespace velmora
