// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/MailMessage.h"

#include <array>

#include "export/MailHeaders.h"
#include "export/MessageLines.h"
#include "export/PacketMail.h"
#include "packet/Cp437.h"

namespace velmora {
namespace {

// Turns one packet message into mail in two passes over its text. The first, scan, hashes the
// text, collects its leading share of kludge lines and settles the date and the Message-ID. From
// these headers builds the fields, while writeBody reads the text again and leaves out the lines
// that became fields. So scan must have succeeded for the same record before the others are
// called; the count of lines taken is what keeps both passes in step.
constexpr char kKludgeMark = '\x01';
constexpr char kSoftReturn = static_cast<char>(0x8D);
constexpr std::string_view kUnknownDomain = "unknown.invalid";

// "MSGID: 2:332/100 1a2b" -> {"MSGID", "2:332/100 1a2b"}; "INTL 1:2/3 4:5/6" -> {"INTL", ...}.
std::pair<std::string, std::string> SplitKludge(std::string_view line) {
    // The line comes without its ^A. The name ends at the first colon or blank, so colons within
    // the value stay. A line that starts with either has an empty name.
    std::size_t end = 0;
    while (end < line.size() && line[end] != ':' && line[end] != ' ') ++end;
    std::string name(line.substr(0, end));
    std::size_t at = end;
    if (at < line.size() && line[at] == ':') ++at;
    while (at < line.size() && line[at] == ' ') ++at;
    return {std::move(name), std::string(line.substr(at))};
}

bool IsFromLine(std::string_view line) {
    // Lines already quoted, such as ">From ", count too. Each then gains one more '>', so that
    // taking one away gives the original line back.
    std::size_t at = 0;
    while (at < line.size() && line[at] == '>') ++at;
    return line.substr(at, 5) == "From ";
}

std::string FromDomain(const MailOrigin& origin, const FtiRecord& record) {
    // Any nonzero part makes it a FidoNet address, written without a point. With all three zero
    // the sender is placed at the host's domain.
    if (record.originZone() != 0 || record.originNet() != 0 || record.originNode() != 0) {
        return FtnDomain(record.originZone(), record.originNet(), record.originNode(), 0);
    }
    return origin.hostDomain.empty() ? std::string(kUnknownDomain) : origin.hostDomain;
}

}  // namespace

MailFlags MailFlags::From(const XtiRecord& xti) {
    MailFlags flags;
    flags.read = (xti.flags() & XtiRecord::kRead) != 0;
    flags.replied = (xti.flags() & XtiRecord::kReplied) != 0;
    flags.marked = xti.marks() != 0;
    return flags;
}

void AppendCp437AsUtf8(std::string& out, std::string_view bytes) {
    // The upper half's characters, made once from the one table of code page 437.
    static const std::array<std::string, 128> kUpper = [] {
        std::array<std::string, 128> upper;
        for (std::size_t b = 0; b < upper.size(); ++b) {
            const char byte = static_cast<char>(0x80 + b);
            upper[b] = Cp437ToUtf8(std::string_view(&byte, 1));
        }
        return upper;
    }();
    // Start of the run not copied yet. Runs below 0x80 are appended whole: for "a", 0x82, "b" it
    // copies "a", adds the table's entry 2, moves plain to 2 and copies "b" at the end.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto u = static_cast<unsigned char>(bytes[i]);
        if (u < 0x80) continue;
        out.append(bytes.substr(plain, i - plain));
        out += kUpper[u - 0x80];
        plain = i + 1;
    }
    out.append(bytes.substr(plain));
}

Status MailMessage::scan(PacketMail& packet, const MailOrigin& origin, const FtiRecord& record) {
    // Cleared so that one object can serve message after message without carrying over kludges or
    // ids.
    kludges_.clear();
    kludgeLinesTaken_ = 0;
    msgid_.reset();
    reply_.reset();
    date_ = ReadMessageDate(record.date(), origin.thisYear);

    // Kludge lines are found where a ^A starts a line as MessageLines cuts them (at the text's
    // start, after its leading blank, or after CR or LF), without cutting the whole text into
    // lines: most of a text is only hashed.
    TextHash textHash;
    std::size_t kludgeBytes = 0;
    bool full = false;        // no more kludges are taken
    bool collecting = false;  // within a kludge line
    bool first = true;        // the text's first byte is next
    char before = '\n';       // the byte before the next one (the text's start counts as LF)
    std::string line;
    const auto take = [&]() {
        collecting = false;
        if (!line.empty() && line.back() == kSoftReturn) line.pop_back();  // a soft return
        // Once a line does not fit, no later one is taken, even a shorter one. The lines taken are
        // thus always the first ones, which writeBody relies on when it skips by count alone.
        if (full || kludgeBytes + line.size() + 1 > kMaxKludgeBytes) {
            full = true;
            return;
        }
        kludgeBytes += line.size() + 1;
        for (char& c : line) {
            if (c == '\0') c = ' ';
        }
        auto kludge = SplitKludge(line);
        // The first MSGID and the first REPLY decide the ids; repeated ones still become header
        // fields.
        if (kludge.first == "MSGID" && !msgid_) msgid_ = kludge.second;
        if (kludge.first == "REPLY" && !reply_) reply_ = kludge.second;
        kludges_.push_back(std::move(kludge));
        ++kludgeLinesTaken_;
    };
    Status read = packet.readText(record, [&](std::string_view bytes) {
        textHash.add(bytes);
        std::size_t i = 0;
        // Where the first line starts when the text begins with its blank.
        std::size_t leadEnd = std::string_view::npos;
        if (first && !bytes.empty()) {
            first = false;
            if (bytes.front() == ' ') i = leadEnd = 1;
        }
        while (i < bytes.size()) {
            if (collecting) {
                std::size_t end = i;
                while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
                // An overlong kludge line is kept only up to this length; the rest is passed over
                // until the line ends.
                if (line.size() < MessageLines::kDefaultMaxPiece) {
                    line.append(bytes.substr(
                        i, std::min(end - i, MessageLines::kDefaultMaxPiece - line.size())));
                }
                if (end == bytes.size()) break;
                take();
                // Stays on the CR or LF, so that a ^A right after it is seen to start a line.
                i = end;
                continue;
            }
            const std::size_t mark = bytes.find(kKludgeMark, i);
            if (mark == std::string_view::npos) break;
            // The byte before may belong to the previous block: a CR ending one block and a ^A
            // opening the next still make a kludge line.
            const char previous = mark > 0 ? bytes[mark - 1] : before;
            // A line starts after CR or LF, or at the text's start (after its blank).
            if (previous == '\r' || previous == '\n' || mark == leadEnd) {
                if (!full) {
                    collecting = true;
                    line.clear();
                }
            }
            i = mark + 1;
        }
        if (!bytes.empty()) before = bytes.back();
    });
    // The kludges may be incomplete here and messageId_ has not been set for this message, so
    // nothing else should be called for it.
    if (!read) return read;
    // A kludge line that ends with the text has no CR or LF to close it.
    if (collecting) take();

    if (msgid_ && !msgid_->empty()) {
        messageId_ = MessageIdFromMsgid(*msgid_);
    } else {
        // Stable for the same message in any packet that holds it: a merge keeps the system,
        // the area, the number, the date, the sender and the text.
        std::uint64_t h = Fnv1a(origin.systemName);
        h = Fnv1a(std::string_view("\0", 1), h);
        h = Fnv1a(origin.area ? origin.area->tag : std::string(), h);
        h = Fnv1a(std::string_view("\0", 1), h);
        h = Fnv1a(std::to_string(record.messageNumber()), h);
        h = Fnv1a(std::string_view("\0", 1), h);
        h = Fnv1a(record.date(), h);
        h = Fnv1a(std::string_view("\0", 1), h);
        h = Fnv1a(record.from(), h);
        h = Fnv1a(Hex64(textHash.value()), h);
        messageId_ =
            "<velmora." + Hex64(h) + "." + std::to_string(record.messageNumber()) + "@" +
            (origin.hostDomain.empty() ? std::string("velmora.invalid") : origin.hostDomain) + ">";
    }
    return Status::Ok();
}

// Built by the same function as an id from a MSGID, so both agree when the values do. Empty
// without a REPLY value; headers does not call this but writes the inReplyTo it is given.
std::string MailMessage::replyId() const {
    if (!reply_ || reply_->empty()) return {};
    return MessageIdFromMsgid(*reply_);
}

// The same address as between the angle brackets of the From field, as both are made from the same
// name and domain.
std::string MailMessage::envelopeSender(const MailOrigin& origin, const FtiRecord& record) const {
    return LocalPart(ShownText(record.from())) + "@" + FromDomain(origin, record);
}

std::string MailMessage::headers(const MailOrigin& origin, const FtiRecord& record,
                                 const std::string& inReplyTo) const {
    const std::string to =
        origin.hostDomain.empty() ? std::string(kUnknownDomain) : origin.hostDomain;
    std::string h;
    h += HeaderLine("From", Address(ShownText(record.from()), FromDomain(origin, record)));
    h += HeaderLine("To", Address(ShownText(record.to()), to));
    h += HeaderLine("Subject", UnstructuredText(ShownText(record.subject())));
    // A date that could not be read gives no Date field; its text is kept under a name of its own.
    if (date_) {
        h += HeaderLine("Date", Rfc5322Date(*date_));
    } else {
        h += HeaderLine("X-Velmora-Date", UnstructuredText(ShownText(record.date())));
    }
    h += HeaderLine("Message-ID", messageId_);
    if (!inReplyTo.empty()) {
        h += HeaderLine("In-Reply-To", inReplyTo);
        h += HeaderLine("References", inReplyTo);
    }
    h += "MIME-Version: 1.0\n"
         "Content-Type: text/plain; charset=UTF-8\n"
         "Content-Transfer-Encoding: 8bit\n";
    if (origin.area) {
        h += HeaderLine("X-Velmora-Area", UnstructuredText(origin.area->tag));
        if (!origin.area->title.empty()) {
            h += HeaderLine("X-Velmora-Area-Title", UnstructuredText(origin.area->title));
        }
        h += HeaderLine("X-Velmora-Area-Number", UnstructuredText(origin.area->number));
    }
    h += HeaderLine("X-Velmora-Packet", UnstructuredText(origin.packetId));
    h += HeaderLine("X-Velmora-Message-Number", std::to_string(record.messageNumber()));
    for (const auto& [name, value] : kludges_) {
        std::string utf8;
        AppendCp437AsUtf8(utf8, value);
        // The name is cleaned from its raw bytes, where any from 0x80 up becomes '-', while the
        // value is converted to UTF-8 first. The result ends after the last field: the blank line
        // that closes mail headers is added neither here nor by writeBody.
        h += HeaderLine("X-FTN-" + (name.empty() ? std::string("Kludge") : FieldName(name)),
                        UnstructuredText(utf8));
    }
    return h;
}

Status MailMessage::writeBody(PacketMail& packet, const FtiRecord& record, bool escapeFrom,
                              const Write& write) const {
    std::size_t kludgeLines = 0;
    bool skipping = false;
    std::string out;
    Status written = Status::Ok();
    MessageLines lines;
    const auto sink = [&](const MessageLines::Piece& piece) {
        if (piece.starts) {
            skipping = false;
            // Only as many ^A lines are dropped as scan took. If it took two, a third stays in the
            // body, so no line is lost to the size limit.
            if (kludgeLines < kludgeLinesTaken_ && !piece.bytes.empty() &&
                piece.bytes.front() == kKludgeMark) {
                ++kludgeLines;
                // A long line comes in several pieces; the later ones are dropped too, until one
                // ends the line.
                skipping = !piece.ends;
                return;
            }
            if (escapeFrom && IsFromLine(piece.bytes)) out += '>';
        } else if (skipping) {
            skipping = !piece.ends;
            return;
        }
        AppendCp437AsUtf8(out, piece.bytes);
        if (piece.ends) out += '\n';
    };
    const auto flush = [&]() {
        // After a failed write nothing more is written, but the text is still read to its end and
        // out is emptied, so memory does not grow.
        if (written && !out.empty()) written = write(out);
        out.clear();
    };
    Status read = packet.readText(record, [&](std::string_view bytes) {
        lines.feed(bytes, sink);
        if (out.size() >= (std::size_t{64} << 10)) flush();
    });
    // A failed read is reported ahead of a failed write, and what is still in out is not written.
    if (!read) return read;
    // This may still hand pieces to sink, so the last flush has to come after it.
    lines.finish(sink);
    flush();
    return written;
}

}  // namespace velmora
