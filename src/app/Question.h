// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A question an operation asks the user, with its subject; answered Yes (true) or No.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Language.h"
#include "app/PacketHoldings.h"

namespace velmora {

struct Question {
    enum class Kind {
        RenameDestination,    // give the chosen packet the name prefix + "999"?
        ReplaceExisting,      // that name is taken: replace the packet there?
        DeleteMergedSources,  // the Merge's report: delete the merged sources?
        ConfirmPurge,         // drop the messages days old or older?
    };

    Kind kind = Kind::ConfirmPurge;
    std::string prefix;  // RenameDestination, ReplaceExisting: the packet's name before ".999"
    std::int64_t messages = 0;  // DeleteMergedSources: the messages in the rebuilt packet
    // DeleteMergedSources: the sources with messages the packet held already, and how many
    // of them were left out.
    std::vector<std::pair<std::string, std::int64_t>> leftOut;
    double days = 0;            // ConfirmPurge: the days and what the options keep
    bool keepMarked = false;
    bool keepUnread = false;
    std::filesystem::path archive;  // ConfirmPurge: where the dropped mail goes; empty: nowhere

    // ReplaceExisting: the packet that would be replaced and the chosen one, by name, with what
    // each holds (nullopt: it cannot be read as a packet); whether the replaced one goes to
    // the desktop's Trash. Told when the names are given.
    std::string replacedName;
    std::optional<PacketHoldings> replacedHolds;
    std::string chosenName;
    std::optional<PacketHoldings> chosenHolds;
    bool toTrash = false;

    // ConfirmPurge: what the purge's own rule finds it would drop, when it was counted.
    struct AreaCount {
        std::string area;  // as the user knows it: its tag, else its number
        std::int64_t messages = 0;
    };
    bool counted = false;
    std::int64_t total = 0;  // the messages in the packet
    std::int64_t going = 0;  // of them, the ones the purge drops
    std::vector<AreaCount>
        goingFrom;  // by area, in the packet's order; areas that lose none left out

    static Question About(Kind kind, std::string prefix) {
        Question q;
        q.kind = kind;
        q.prefix = std::move(prefix);
        return q;
    }
    static Question DeleteMerged(std::int64_t messages,
                                 std::vector<std::pair<std::string, std::int64_t>> leftOut = {}) {
        Question q;
        q.kind = Kind::DeleteMergedSources;
        q.messages = messages;
        q.leftOut = std::move(leftOut);
        return q;
    }
};

// The question's sentence in the language, as the window and the command line show it.
std::string QuestionText(const Question& question, const Language& language);

}  // namespace velmora
