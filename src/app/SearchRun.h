// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The search through packets' messages (velmora-cli search) and the messages with their texts
// that `info --text` lists: each packet unpacked into a scratch folder in turn, its messages
// handed over one at a time as they are judged, so that memory stays flat.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Status.h"

namespace velmora {

struct SearchRequest {
    std::vector<std::filesystem::path> packets;
    std::filesystem::path scratch;  // where each packet is unpacked, emptied after it
    int thisYear = 1970;            // the window of two-digit years
    // Regular expressions (ECMAScript), matched anywhere in the field or a line of the text.
    std::optional<std::string> area;  // a tag, not a pattern
    std::optional<std::string> from;
    std::optional<std::string> to;
    std::optional<std::string> subject;
    std::optional<std::string> text;
    std::optional<std::string> since;  // YYYY-MM-DD, that day included
    std::optional<std::string> until;
    bool unread = false;
    bool marked = false;
    bool caseSensitive = false;
};

// Why the request cannot be run ("--from: ..."), naming the option; empty when it can.
std::string SearchRequestError(const SearchRequest& request);

// One message found; its text can be read while it is handed over.
struct SearchHit {
    std::filesystem::path packet;
    std::string packetId;
    std::string areaNumber;
    std::string areaTag;
    int number = 0;
    std::string date;     // "YYYY-MM-DD HH:MM:SS", or the field as written when unreadable
    std::string rawDate;  // the field as written
    std::string from;
    std::string to;
    std::string subject;
    std::int64_t textLength = 0;
    bool read = false;
    bool replied = false;
    bool marked = false;
    // The text's lines in UTF-8, without the kludge lines.
    std::function<Status(const std::function<void(std::string_view)>&)> textLines;
};

struct SearchReport {
    struct Packet {
        std::filesystem::path path;
        Status status = Status::Ok();
    };
    std::vector<Packet> packets;  // those reached
    std::int64_t found = 0;
    bool stopped = false;
};

// A failure of found ends the search with it (in the packet's status).
SearchReport RunSearch(const SearchRequest& request,
                       const std::function<Status(const SearchHit&)>& found);

}  // namespace velmora
