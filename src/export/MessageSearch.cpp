// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/MessageSearch.h"

#include "base/NameCase.h"
#include "export/MessageLines.h"
#include "export/PacketMail.h"
#include "packet/Cp437.h"

namespace velmora {
namespace {

// Lines longer than this are matched in pieces of it: std::regex's matching recurses along
// the text, and a packet's line can be as long as its text.
constexpr std::size_t kMatchPiece = std::size_t{4} << 10;

// A criterion that was not set has no pattern and lets every text pass, so the search below can
// ask for each field without testing first.
bool Matches(const std::optional<std::regex>& pattern, std::string_view text) {
    return !pattern || std::regex_search(text.begin(), text.end(), *pattern);
}

}  // namespace

// readText hands over raw bytes cut anywhere, MessageLines cuts them again at the line ends, and
// the sink turns each piece into UTF-8 before line sees it.
Status ForEachTextLine(PacketMail& packet, const FtiRecord& record,
                       const std::function<void(std::string_view)>& line) {
    MessageLines lines(kMatchPiece);
    std::string utf8;
    bool kludge = false;
    const auto sink = [&](const MessageLines::Piece& piece) {
        // Only the first piece of a line shows whether it starts with ^A; the flag holds for the
        // pieces after it. A kludge line of 10000 bytes comes as 4096, 4096 and 1808, and all
        // three are dropped.
        if (piece.starts) kludge = !piece.bytes.empty() && piece.bytes.front() == '\x01';
        if (!kludge) AppendCp437AsUtf8(utf8, piece.bytes);
        // A line over the limit reaches line in several calls, one for each full piece and one for
        // its end.
        if (piece.ends || utf8.size() >= kMatchPiece) {
            if (!kludge) line(utf8);
            utf8.clear();
        }
    };
    // On a failure the lines already handed out stay handed out, and the unfinished one is
    // dropped.
    Status read = packet.readText(record, [&](std::string_view bytes) { lines.feed(bytes, sink); });
    if (!read) return read;
    // A text without a closing line end has its last line still waiting in lines; it goes out
    // here.
    lines.finish(sink);
    return Status::Ok();
}

Status SearchPacket(PacketMail& packet, const SearchCriteria& criteria, int thisYear,
                    const std::function<Status(const FoundMessage&)>& found) {
    const PacketInfo& info = packet.info();
    for (std::size_t g = 0; g < info.groups().size(); ++g) {
        const AreaSummary& area = info.areas()[info.groups()[g].area];
        // A group of another area is passed over before any of its records is read.
        if (criteria.area && !EqualsIgnoreCase(*criteria.area, area.tag)) continue;
        Status walked = packet.readGroup(g, [&](const FtiRecord& record, const XtiRecord& xti) {
            // The record is readGroup's own buffer, filled anew for the next message, so found
            // must copy whatever it wants to keep of it.
            FoundMessage message{&area, &record, MailFlags::From(xti),
                                 ReadMessageDate(record.date(), thisYear)};
            // Ok means "go on with the next message" here; only a failed status stops the walk.
            if (criteria.unread && message.flags.read) return Status::Ok();
            if (criteria.marked && !message.flags.marked) return Status::Ok();
            if (criteria.since || criteria.until) {
                if (!message.date) return Status::Ok();
                if (criteria.since && *message.date < *criteria.since) return Status::Ok();
                if (criteria.until && *message.date > *criteria.until) return Status::Ok();
            }
            if (!Matches(criteria.from, ShownText(record.from())) ||
                !Matches(criteria.to, ShownText(record.to())) ||
                !Matches(criteria.subject, ShownText(record.subject()))) {
                return Status::Ok();
            }
            if (criteria.text) {
                bool hit = false;
                // The text is the costly test and comes last. The walk over the lines cannot be
                // cut short, so after the first hit the rest is read but no longer matched.
                Status read = ForEachTextLine(packet, record, [&](std::string_view line) {
                    if (!hit) hit = Matches(criteria.text, line);
                });
                if (!read) return read;
                if (!hit) return Status::Ok();
            }
            return found(message);
        });
        if (!walked) return walked;
    }
    return Status::Ok();
}

}  // namespace velmora
