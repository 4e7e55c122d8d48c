// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Rewrites a packet's message index, texts and reader marks without the messages that are too
// old. Reads the destination work area, writes the output work area; never writes the input.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/Status.h"
#include "base/TextSource.h"
#include "base/TransferBuffer.h"
#include "purge/KeepRule.h"

namespace velmora {

struct FilterResult {
    Status status = Status::Ok();
    std::int32_t keptTotal = 0;     // messages in the packet after filtering
    std::int64_t droppedTotal = 0;  // messages written to the dropped area (0 when not asked)
};

// What the purge does beyond the age rule. With none of it, the filter is the age rule alone.
struct FilterExtras {
    KeepOptions keep;  // kept whatever their age: marked, unread
    // When set, an existing folder that receives the dropped messages as a packet of their own:
    // the same member names, the destination's .inf header with the areas that received
    // messages, a .mix record for each of them (personalMessages: the personal mail among
    // the dropped), the texts back to back and one .xti pair per message.
    std::optional<std::filesystem::path> droppedArea;
    // When set, the texts are read from here, front to back (see TextsApart), and the .dat
    // file is not read.
    TextSource* texts = nullptr;
    // When set, told every byte of the kept texts as they are written, in order.
    using Tee = std::function<void(const std::uint8_t*, std::size_t)>;
    Tee keptTexts = {};
    // When set, told of every message in the order of the .fti whether it is kept.
    std::function<void(bool kept)> judged = {};
};

// True when no two of the texts of the messages the .mix counts share a byte, so that the filter
// can read them front to back from a source that only goes forward, whatever the .fti's order.
// Nothing when the .mix or .fti cannot be read.
std::optional<bool> TextsApart(const std::filesystem::path& area, const std::string& packetId);

// Reads packetId's .mix, .fti, .dat and (optional) .xti from destinationArea, names matched
// without regard to case, and writes the four files under the same names into outputArea,
// keeping the messages whose age (differenza; one that cannot be told always keeps) is below
// keepDays, or kept by extras.keep (JudgeMessage). Every .mix record is written, with its count
// of kept messages and the .fti offset of its first one; the kept texts are laid back to back from
// offset 0 in the order they lie in the .dat, whatever the .fti's order (texts that share bytes
// still share them), and the .dat is read once, front to back; the .xti gets one pair per kept
// message, two zero bytes where the input has none. An area that loses messages loses from its
// personalMessages those addressed to the packet's user (the .fti's to-field equal, ignoring case
// and trailing blanks, to the .inf header's loginName or aliasName), and never counts more
// personal messages than it keeps; an area that loses none keeps its count as read. everyFifteen
// (may be empty) is called after every 15th message, counted in the order their texts lie, as the
// texts are copied. The plan takes 17 bytes a message.
// Fails when a read or write fails or the packet is damaged (fewer .fti records than the .mix
// counts, a kept text outside the .dat); the output files are then incomplete and must not be used.
FilterResult FilterOldMessages(const std::filesystem::path& destinationArea,
                               const std::filesystem::path& outputArea, const std::string& packetId,
                               double keepDays, std::chrono::year_month_day today,
                               TransferBuffer& buffer, const std::function<void()>& everyFifteen,
                               const FilterExtras& extras = {});

}  // namespace velmora
